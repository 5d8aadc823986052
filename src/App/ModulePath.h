#pragma once

#include <QString>

namespace vantro {

// Where the module FILE_NAME (one the editor opens on demand) is looked for, in order: beside an
// installed program (lib/vantro), then in a build tree; the installed place when neither has it.
QString modulePath(const QString& fileName);

}  // namespace vantro
