#pragma once

#include <optional>
#include <string>

namespace vantro {

// The application's resource folder (images, footage, fonts, the music pack). Found from
// VANTRO_RESOURCES_DIR, else beside the executable (../share/vantro when installed, ../resources,
// ../../resources in a build tree), else the folder the build wrote.
std::string resourcesDirectory();
void setResourcesDirectory(std::string path);

// The path of resource NAME.EXT in the resource folder, when the file exists.
std::optional<std::string> resourcePath(const std::string& name, const std::string& extension);

}  // namespace vantro
