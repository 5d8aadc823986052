#include "Cli/OutputFileLibrary.h"

#include "Core/Console.h"
#include "Platform/FolderFileCopy.h"

namespace vantro {

void OutputFileLibrary::addVideo(const std::string& fileURL, AddCompletion completion) {
    auto result = FolderFileCopy::copyReplacing(fileURL, outputPath_);
    if (completion)
        completion(result.ok, result.error);
}

void OutputFileLibrary::openSettings() {
    consoleLog("vantro-render: the output is not writable");
}

}  // namespace vantro
