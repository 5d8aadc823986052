// vantro-render's command line: the input is split into arguments at NUL bytes. Any argument
// list gives options or a message, never both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Cli/RenderOptions.h"

using namespace vantro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    std::string error;
    auto options = parseRenderOptions(args, &error);
    if (options.has_value() == !error.empty())
        __builtin_trap();
    if (options && !options->help && !options->listMusic &&
        ((options->input.empty() && !options->draft) ||
         (options->outputTarget.empty() && !options->saveDraft)))
        __builtin_trap();
    return 0;
}
