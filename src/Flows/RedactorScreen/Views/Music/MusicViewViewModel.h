#pragma once

#include <memory>

namespace vantro {

class RedactorMediator;

// What the music panel is built with.
struct MusicViewViewModel {
    std::shared_ptr<RedactorMediator> redactorMediator;
};

}  // namespace vantro
