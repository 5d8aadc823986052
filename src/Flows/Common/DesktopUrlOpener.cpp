#include "Flows/Common/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace vantro {

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace vantro
