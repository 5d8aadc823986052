#include "Platform/FolderPhotoLibrary.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Core/Console.h"
#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Core/UserDefaults.h"
#include "Platform/FolderFileCopy.h"

namespace vantro {
namespace fs = std::filesystem;

namespace {

// These names are also the stored form that authorizationStatusForAddOnly() compares with; after
// changing one, answers saved earlier would read as notDetermined.
const char* statusName(PhotoLibraryAuthorizationStatus s) {
    switch (s) {
        case PhotoLibraryAuthorizationStatus::notDetermined:
            return "notDetermined";
        case PhotoLibraryAuthorizationStatus::restricted:
            return "restricted";
        case PhotoLibraryAuthorizationStatus::denied:
            return "denied";
        case PhotoLibraryAuthorizationStatus::authorized:
            return "authorized";
        case PhotoLibraryAuthorizationStatus::limited:
            return "limited";
    }
    return "notDetermined";
}

// An empty HOME is treated like an unset one, and the temporary folder takes its place.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : fs::temp_directory_path().string();
}

// XDG_VIDEOS_DIR="$HOME/Videos" from user-dirs.dirs; relative paths and other variables are not
// part of that file's format.
std::string xdgVideosFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (config && *config ? fs::path(config) : fs::path(homeFolder()) / ".config") /
                    "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_VIDEOS_DIR=";
    // A file that could not be opened ends this loop at once, which leads to the "Videos"
    // fallback.
    while (std::getline(in, line)) {
        // rfind with position 0 tests for a prefix, so commented-out lines do not match.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Drops the 5 characters of "$HOME": with HOME=/home/user, "$HOME/Films" becomes
        // "/home/user/Films".
        if (value.rfind("$HOME", 0) == 0)
            value = homeFolder() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return (fs::path(homeFolder()) / "Videos").string();
}

// The export's own extension is kept: the library holds QuickTime and MPEG-4 movies alike.
std::string movieName(const std::string& extension) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "Vantro %Y-%m-%d %H.%M.%S", &local);
    return text + (extension.empty() ? std::string(".mov") : extension);
}

}  // namespace

FolderPhotoLibrary::FolderPhotoLibrary(std::string folder, std::shared_ptr<UserDefaults> defaults,
                                       std::shared_ptr<PhotoLibraryPermissionPrompt> prompt)
    : folder_(std::move(folder)), defaults_(std::move(defaults)), prompt_(std::move(prompt)) {
    // Copies killed midway leave hidden temporaries in the folder; they go at start, off the
    // main thread.
    std::thread([folder = folder_] {
        nameThisThread("library sweep");
        lowerThisThreadsPriority();
        if (const int removed = FolderFileCopy::removeAbandonedTemporaries(folder); removed > 0)
            consoleLog("Removed " + std::to_string(removed) + " unfinished copies from " + folder);
    }).detach();
}

std::string FolderPhotoLibrary::defaultFolder() {
    return (fs::path(xdgVideosFolder()) / "Vantro").string();
}

// An absent key, an empty array, or a first element that is empty or not a string leads to the
// default folder.
std::string FolderPhotoLibrary::folderFromSettings(const UserDefaults& defaults) {
    if (auto value = defaults.arrayForKey(kFolderKey)) {
        if (!value->empty()) {
            if (auto* path = std::get_if<std::string>(&value->front()); path && !path->empty())
                return *path;
        }
    }
    return defaultFolder();
}

PhotoLibraryAuthorizationStatus FolderPhotoLibrary::authorizationStatusForAddOnly() const {
    std::lock_guard lock(mutex_);
    // With no defaults nothing can be remembered, so each request goes to the prompt again.
    if (!defaults_)
        return PhotoLibraryAuthorizationStatus::notDetermined;
    auto value = defaults_->arrayForKey(kStatusKey);
    if (!value || value->empty())
        return PhotoLibraryAuthorizationStatus::notDetermined;
    auto* name = std::get_if<std::string>(&value->front());
    for (auto s :
         {PhotoLibraryAuthorizationStatus::restricted, PhotoLibraryAuthorizationStatus::denied,
          PhotoLibraryAuthorizationStatus::authorized, PhotoLibraryAuthorizationStatus::limited}) {
        // name is null when the stored element is not a string. An unknown name matches nothing
        // and falls through to notDetermined.
        if (name && *name == statusName(s))
            return s;
    }
    return PhotoLibraryAuthorizationStatus::notDetermined;
}

void FolderPhotoLibrary::storeStatus(PhotoLibraryAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    if (defaults_)
        defaults_->setArray(kStatusKey, {DefaultsValue(std::string(statusName(status)))});
}

void FolderPhotoLibrary::requestAuthorizationForAddOnly(AuthorizationHandler handler) {
    auto status = authorizationStatusForAddOnly();
    // A known answer, or having no prompt, calls the handler before this method returns; without a
    // prompt the status may still be notDetermined.
    if (status != PhotoLibraryAuthorizationStatus::notDetermined || !prompt_) {
        if (handler)
            handler(status);
        return;
    }
    // A weak pointer keeps an open prompt from holding the library alive. If the library is gone
    // by then, the answer is not stored, but the handler still receives it.
    std::weak_ptr<FolderPhotoLibrary> weak = weak_from_this();
    prompt_->askAddOnlyAccess([weak, handler](bool granted) {
        auto answer = granted ? PhotoLibraryAuthorizationStatus::authorized
                              : PhotoLibraryAuthorizationStatus::denied;
        // Stored before the handler runs, so a handler that asks for the status sees the new
        // answer.
        if (auto self = weak.lock())
            self->storeStatus(answer);
        if (handler)
            handler(answer);
    });
}

bool FolderPhotoLibrary::addVideoNow(const std::string& fileURL, std::string* path,
                                     std::string* error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_)) {
        if (error)
            *error = "The library folder " + folder_ + " cannot be made: " + ec.message();
        return false;
    }
    auto result = FolderFileCopy::copyUnique(fileURL, folder_,
                                             movieName(fs::path(fileURL).extension().string()));
    if (path)
        *path = result.path;
    if (error)
        *error = result.error;
    return result.ok;
}

void FolderPhotoLibrary::addVideo(const std::string& fileURL, AddCompletion completion) {
    auto self = shared_from_this();
    std::thread([self, fileURL, completion] {
        nameThisThread("library");
        lowerThisThreadsPriority();
        std::string path, error;
        bool ok = self->addVideoNow(fileURL, &path, &error);
        if (completion)
            completion(ok, error);
    }).detach();
}

}  // namespace vantro
