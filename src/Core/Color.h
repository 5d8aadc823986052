#pragma once

namespace vantro {

// An RGBA colour with components 0...1 (straight alpha), as the platform's colour constructor
// takes.
struct Color {
    float red = 0, green = 0, blue = 0, alpha = 0;

    static constexpr Color fromRGB255(int r, int g, int b, float alpha) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, alpha};
    }
    static constexpr Color clear() { return {}; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace vantro
