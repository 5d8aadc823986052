#include "Cli/OutputFileLibrary.h"

#include "Core/Console.h"
#include "Platform/FolderFileCopy.h"

namespace vantro {

void OutputFileLibrary::addVideo(const std::string& fileURL, AddCompletion completion) {
    {
        std::lock_guard lock(mutex_);
        lastSource_ = fileURL;
    }
    auto result = overwrite_ ? FolderFileCopy::copyReplacing(fileURL, outputPath_)
                             : FolderFileCopy::copyNew(fileURL, outputPath_);
    {
        std::lock_guard lock(mutex_);
        lastError_ = result.error;
        wrote_ = wrote_ || result.ok;
    }
    if (completion)
        completion(result.ok, result.error, result.ok ? outputPath_ : std::string());
}

std::string OutputFileLibrary::lastSource() const {
    std::lock_guard lock(mutex_);
    return lastSource_;
}

std::string OutputFileLibrary::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

bool OutputFileLibrary::wroteOutput() const {
    std::lock_guard lock(mutex_);
    return wrote_;
}

void OutputFileLibrary::openSettings() {
    consoleLog("vantro-render: the output is not writable");
}

}  // namespace vantro
