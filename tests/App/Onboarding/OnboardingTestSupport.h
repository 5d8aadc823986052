#pragma once

#include <QCoreApplication>

#include "App/PoliticsTermController.h"
#include "support/ConsoleCapture.h"
#include "support/QtTestApp.h"

namespace vantro::testing {

// Web views are prepared for before the application exists (offscreen here).
inline const bool webEngineReady = [] {
    // A platform chosen by the caller is kept.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PoliticsTermController::prepareWebEngine();
    return true;
}();

}  // namespace vantro::testing
