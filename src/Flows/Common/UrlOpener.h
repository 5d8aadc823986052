#pragma once

#include <QUrl>

namespace vantro {

// Hands a URL to the desktop: a file to its default application, a folder to the file manager.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False when nothing on the desktop took it.
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace vantro
