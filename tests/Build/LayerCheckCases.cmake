# Runs the layer checker on small source trees, one file each, and compares its verdict.
#   cmake -DCHECKER=<CheckLayers.cmake> -DRULES=<LayerRules.cmake> -DWORK_DIR=<scratch> -P LayerCheckCases.cmake
cmake_minimum_required(VERSION 3.25)
set(failures 0)

# check_case(<file below src/> <expected output regex, or PASS> <lines>...)
function(check_case path expected)
    set(root ${WORK_DIR}/src)
    file(REMOVE_RECURSE ${WORK_DIR})
    list(JOIN ARGN "\n" text)
    file(WRITE ${root}/${path} "${text}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -DRULES=${RULES} -P ${CHECKER}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(expected STREQUAL "PASS")
        if(NOT result EQUAL 0)
            message("FAIL ${path}: expected no complaint, got:\n${out}")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(result EQUAL 0)
        message("FAIL ${path}: expected a complaint matching '${expected}', the check passed")
        math(EXPR failures "${failures} + 1")
    elseif(NOT out MATCHES "${expected}")
        message("FAIL ${path}: expected '${expected}' in:\n${out}")
        math(EXPR failures "${failures} + 1")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

check_case(Platform/Library.h "src/Platform/Library.h:3: Platform may not include Engine/PhotoLibrary.h"
    "#pragma once" "#include <string>" "#include \"Engine/PhotoLibrary.h\"")
check_case(Engine/Compositor.cpp PASS
    "#include \"Engine/Compositor.h\"" "#include \"Imaging/Image.h\"" "#include \"Media/Player.h\"")
check_case(Engine/Compositor.cpp "Engine may not include <QString> \\(Qt\\)"
    "#include \"Core/Observable.h\"" "  #  include <QString>")
check_case(Effects/Snow.cpp "Effects may not include Platform/MainScreen.h"
    "#include <Platform/MainScreen.h>")
check_case(Media/Asset.cpp "Media may not include <libavformat/avformat.h> \\(FFmpeg\\)"
    "#include <libavformat/avformat.h>")
check_case(Media/Reader.cpp "Media may not include <opencv2/video/tracking.hpp> \\(OpenCV\\)"
    "#include <opencv2/video/tracking.hpp>")
check_case(Media/opencv/Flow.cpp PASS
    "#include <opencv2/video/tracking.hpp>" "#include \"Media/FrameInterpolator.h\"")
check_case(Media/ffmpeg/Input.cpp PASS
    "#include <libavformat/avformat.h>" "#include <soundtouch/SoundTouch.h>" "#include \"Media/Asset.h\"")
check_case(Engine/Builder.cpp "Engine may not include Media/ffmpeg/FFmpegPtr.h \\(Media/ffmpeg\\)"
    "#include \"Media/MutableComposition.h\"" "#include \"Media/ffmpeg/FFmpegPtr.h\"")
check_case(Flows/RedactorScreen/Views/Player/PlayerView.cpp
    "Flows may not include Media/PlayerImpl.h, it is private to Media"
    "#include \"Media/Player.h\"" "#include \"Media/PlayerImpl.h\"")
check_case(Flows/RedactorScreen/Views/Player/PlayerView.cpp
    "Flows may not include Engine/VideoCompositorImpl.h, it is private to Engine"
    "#include \"Engine/VideoCompositor.h\"" "#include \"Engine/VideoCompositorImpl.h\"")
check_case(Cli/RenderJob.cpp "Cli may not include Media/PlayerDecodeStage.h, it is private to Media"
    "#include \"Media/PlayerDecodeStage.h\"")
check_case(App/AppDelegate.cpp PASS
    "#include \"Engine/MediaManagerImpl.h\"" "#include \"Media/SoundOutputs.h\"")
# The sound device's outputs are a module: the program reaches them through Media's table only.
check_case(App/AppDelegate.cpp "App may not include Media/qt/QtAudioOutput.h"
    "#include \"Media/qt/QtAudioOutput.h\"")
check_case(SoundDevice/SoundDeviceOutputs.cpp PASS
    "#include \"Media/pulse/PulseAudioOutput.h\"" "#include \"Media/qt/QtAudioOutput.h\"")
check_case(Media/ffmpeg/PlayerBackend.cpp PASS
    "#include \"Media/PlayerImpl.h\"" "#include \"Media/PlayerDecodeStage.h\"")
check_case(Core/Thing.h "name headers from the source root"
    "#include \"../Engine/Segment.h\"")
check_case(Widgets/Button.cpp "src/Widgets/Button.cpp: its folder is not a layer"
    "#include <vector>")
check_case(Flows/RedactorScreen/Views/SpeedView.cpp PASS
    "#include \"Flows/Common/Fonts.h\"" "#include \"Engine/SpeedState.h\"" "#include \"Media/Player.h\""
    "#include \"Music/Sound.h\"" "#include <QWidget>" "#include \"ui_SpeedView.h\"")
check_case(Flows/RedactorScreen/Views/SpeedView.cpp
    "Flows may not include Media/qt/QtAudioOutput.h \\(Media/qt\\)"
    "#include \"Media/Player.h\"" "#include \"Media/qt/QtAudioOutput.h\"")
check_case(Cli/main.cpp "Cli may not include Flows/Common/Fonts.h"
    "#include <QCoreApplication>" "#include \"Flows/Common/Fonts.h\"")
check_case(Music/Sound.cpp "Music may not include Platform/OnDemandResources.h"
    "#include \"Platform/OnDemandResources.h\"")
check_case(App/main.cpp PASS
    "#include \"Flows/Common/Fonts.h\"" "#include \"Platform/QtMainQueue.h\"" "#include <QApplication>")

file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} layer-check case(s) failed")
endif()
