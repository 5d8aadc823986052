#pragma once

#include "Flows/Common/UrlOpener.h"

namespace vantro {

// The desktop's own opener (QDesktopServices: xdg-open or the portal).
class DesktopUrlOpener final : public UrlOpener {
  public:
    bool open(const QUrl& url) override;
};

}  // namespace vantro
