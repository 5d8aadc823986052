#pragma once

class QWidget;

namespace vantro {

class NavBarView;
class PlayerView;
class RedactorScreenViewsFactory;

// The views the editor's views factory builds, each call a new view from the factory's engine
// references: the preview with the playback manager and the hub, and the navigation bar with a
// new view model holding the hub and the media manager.
PlayerView* makePlayerView(const RedactorScreenViewsFactory& factory, QWidget* parent = nullptr);
NavBarView* makeNavBarView(const RedactorScreenViewsFactory& factory, QWidget* parent = nullptr);

}  // namespace vantro
