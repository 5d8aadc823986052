# The layers of src/ and the arrows between them. Every folder of src/ has an entry; a file may
# include its own layer's headers ("Layer/Header.h"), the headers of the layers it USES, and what
# those layers may include in turn. LIBRARIES are the third-party headers a layer wraps; they are
# not passed on to the layers above it. PRIVATE headers (name patterns) are a layer's
# implementation: only its own folders include them, other layers use its interfaces; EXCEPT
# names the shared instances among them that the program's start hands out.
# The build checks every file against this table (cmake/CheckLayers.cmake).
vantro_layer(Core)
vantro_layer(Imaging USES Core)
vantro_layer(Media USES Core Imaging PRIVATE *Impl.h *Stage.h PlayerAudioRing.h)
vantro_layer(Media/ffmpeg USES Media LIBRARIES FFmpeg SoundTouch PRIVATE *)
vantro_layer(Media/qt USES Media LIBRARIES Qt)
vantro_layer(Media/pulse USES Media LIBRARIES PulseAudio)
vantro_layer(Media/opencv USES Media LIBRARIES OpenCV PRIVATE *)
vantro_layer(Effects USES Core Imaging Media)
vantro_layer(Engine USES Core Effects Media PRIVATE *Impl.h EXCEPT MediaManagerImpl.h)
vantro_layer(Engine/json USES Engine LIBRARIES nlohmann PRIVATE *)
vantro_layer(Platform USES Core LIBRARIES Qt)
vantro_layer(Music USES Core)
vantro_layer(Cli USES Core Engine Media Platform Music LIBRARIES Qt)
# The views show assets and play them through Media's interfaces (Asset, Player, VideoSink …),
# never its wrappers of a library (the program chooses the sound device); their view models'
# implementations are theirs alone (the program makes them through functions).
vantro_layer(Flows USES Core Effects Engine Media Platform Music LIBRARIES Qt
    PRIVATE *Impl.h)
vantro_layer(SoundDevice USES Media Media/qt Media/pulse)
vantro_layer(TermsView LIBRARIES Qt)
vantro_layer(App USES Core Imaging Media Effects Engine Platform Music Flows LIBRARIES Qt)
