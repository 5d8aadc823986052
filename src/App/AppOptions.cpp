#include "App/AppOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantro {

namespace {

bool parsePositive(const std::string& text, double* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(v > 0) || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

}  // namespace

bool AppOptions::parseScreenSize(const std::string& text, double* width, double* height) {
    // "×" (two bytes in UTF-8) may stand for the x.
    std::string t;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\xc3\x97") == 0) {
            t.push_back('x');
            ++i;
        } else {
            t.push_back(text[i]);
        }
    }
    const auto x = t.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    double w = 0, h = 0;
    if (!parsePositive(t.substr(0, x), &w) || !parsePositive(t.substr(x + 1), &h))
        return false;
    *width = std::clamp(w, kMinScreenSide, kMaxScreenSide);
    *height = std::clamp(h, kMinScreenSide, kMaxScreenSide);
    return true;
}

std::optional<double> AppOptions::clampScale(double scale) {
    if (!(scale > 0) || !std::isfinite(scale))
        return std::nullopt;
    return std::clamp(scale, kMinScale, kMaxScale);
}

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args,
                                            std::string* error) {
    AppOptions o;
    auto fail = [error](const std::string& why) -> std::optional<AppOptions> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            (void)name;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--screen") {
            auto v = value("--screen");
            double w = 0, h = 0;
            if (!v || !parseScreenSize(*v, &w, &h))
                return fail("--screen wants WIDTHxHEIGHT in points, e.g. 390x844");
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--scale") {
            auto v = value("--scale");
            double s = 0;
            if (!v || !parsePositive(*v, &s))
                return fail("--scale wants a factor between 0.5 and 4, e.g. 1.5");
            o.scale = clampScale(s);
        } else if (a == "--open") {
            auto v = value("--open");
            if (!v || v->empty())
                return fail("--open wants a video file");
            o.openFile = *v;
        } else if (a == "--tour") {
            auto v = value("--tour");
            if (!v || v->empty())
                return fail("--tour wants a folder for the pictures");
            o.tourFolder = *v;
        } else if (!a.empty() && a[0] == '-') {
            return fail("unknown option " + a);
        } else if (o.openFile) {
            return fail("one video at a time: " + a);
        } else {
            o.openFile = a;
        }
    }
    return o;
}

std::string AppOptions::usage() {
    return "usage: vantro [--screen WxH] [--scale S] [--open FILE | FILE] [--tour DIR]\n"
           "  --screen WxH  the phone screen to simulate, in points (default 390x844; each side\n"
           "                is brought into 240 … 2000)\n"
           "  --scale S     enlarge the whole window by S, 0.5 … 4 (the layout stays the same)\n"
           "  --open FILE   open this video at start (same as giving FILE alone)\n"
           "  --tour DIR    draw every screen state as a PNG into DIR and quit\n"
           "Without a display, vantro-render edits and saves videos from the command line.\n";
}

}  // namespace vantro
