#include "Flows/RedactorScreen/Controller/VideoItemProvider.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"

namespace vantro {

namespace {

void runInBackground(std::function<void()> work) {
    std::thread([work = std::move(work)] {
        nameThisThread("item provider");
        lowerThisThreadsPriority();
        work();
    }).detach();
}

}  // namespace

void FileItemProvider::loadInPlaceFileRepresentation(const std::string&,
                                                     FileCompletion completion) {
    runInBackground([path = path_, completion = std::move(completion)] {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            completion(path);
        else
            completion(std::nullopt);
    });
}

void FileItemProvider::loadDataRepresentation(const std::string&, DataCompletion completion) {
    runInBackground([path = path_, completion = std::move(completion)] {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            completion(false);
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            completion(false);
            return;
        }
        // Read through in blocks: the point is that the whole file can be had, not to keep it.
        std::vector<char> block(1 << 20);
        // The last block is usually short: read() fails but gcount() is above 0, so the loop runs
        // once more and then stops at 0.
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) ||
               in.gcount() > 0) {
        }
        completion(!in.bad());
    });
}

}  // namespace vantro
