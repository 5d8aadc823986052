#include "Cli/OutputFileLibrary.h"

#include "Core/Console.h"
#include "Platform/FolderFileCopy.h"

namespace vantro {

void OutputFileLibrary::addVideo(const std::string& fileURL, AddCompletion completion) {
    {
        std::lock_guard lock(mutex_);
        lastSource_ = fileURL;
    }
    auto result = FolderFileCopy::copyReplacing(fileURL, outputPath_);
    if (completion)
        completion(result.ok, result.error);
}

std::string OutputFileLibrary::lastSource() const {
    std::lock_guard lock(mutex_);
    return lastSource_;
}

void OutputFileLibrary::openSettings() {
    consoleLog("vantro-render: the output is not writable");
}

}  // namespace vantro
