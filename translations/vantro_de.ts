<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AddVideoView</name>
    <message>
        <source>Let’s make it move!</source>
        <translation>Bring es in Bewegung!</translation>
    </message>
    <message>
        <source>Pick a video, then slow it down or speed it up while it plays.</source>
        <translation>Wähle ein Video und mach es beim Abspielen langsamer oder schneller.</translation>
    </message>
    <message>
        <source>Open a video (Ctrl+O)</source>
        <translation>Video öffnen (Strg+O)</translation>
    </message>
    <message>
        <source>Add video</source>
        <translation>Video hinzufügen</translation>
    </message>
</context>
<context>
    <name>CellMusicListScreen</name>
    <message>
        <source>Use</source>
        <translation>Nehmen</translation>
    </message>
</context>
<context>
    <name>EffectView</name>
    <message>
        <source>Hold an effect while the video plays to paint it on</source>
        <translation>Halte einen Effekt, während das Video läuft</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Hold the button to change the speed</source>
        <translation>Halte den Knopf, um das Tempo zu ändern</translation>
    </message>
    <message>
        <source>Let go to keep it. Tap anywhere to start.</source>
        <translation>Loslassen behält es. Tippe, um zu starten.</translation>
    </message>
</context>
<context>
    <name>NavBarView</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Save (Ctrl+S)</source>
        <translation>Speichern (Strg+S)</translation>
    </message>
</context>
<context>
    <name>OnboardingView</name>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Subtitle</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;terms&quot; style=&quot;color: white;&quot;&gt;Terms&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;terms&quot; style=&quot;color: white;&quot;&gt;Nutzungsbedingungen&lt;/a&gt;</translation>
    </message>
</context>
<context>
    <name>PageControlView</name>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
</context>
<context>
    <name>SaveView</name>
    <message>
        <source>Stunning!</source>
        <translation>Großartig!</translation>
    </message>
    <message>
        <source>Saving your video…</source>
        <translation>Dein Video wird gespeichert…</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>Your video is saved to the library</source>
        <translation>Dein Video ist in der Mediathek</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>Neu beginnen</translation>
    </message>
</context>
<context>
    <name>VideoTimeLineLayer</name>
    <message>
        <source>Play or pause the preview</source>
        <translation>Vorschau abspielen oder anhalten</translation>
    </message>
</context>
<context>
    <name>vantro::AddVideoView</name>
    <message>
        <source>Add video</source>
        <translation>Video hinzufügen</translation>
    </message>
    <message>
        <source>Open a video</source>
        <translation>Video öffnen</translation>
    </message>
</context>
<context>
    <name>vantro::AppDelegate</name>
    <message>
        <source>Finishing the save…</source>
        <translation>Speichern wird abgeschlossen…</translation>
    </message>
    <message>
        <source>The video is still being saved.</source>
        <translation>Das Video wird noch gespeichert.</translation>
    </message>
    <message>
        <source>Stop the save and quit? Your edit is kept as a draft.</source>
        <translation>Speichern abbrechen und beenden? Deine Bearbeitung bleibt als Entwurf erhalten.</translation>
    </message>
    <message>
        <source>Stop and quit</source>
        <translation>Abbrechen und beenden</translation>
    </message>
    <message>
        <source>Keep saving</source>
        <translation>Weiter speichern</translation>
    </message>
</context>
<context>
    <name>vantro::AppStoreReviewDialog</name>
    <message>
        <source>Rate Vantro</source>
        <translation>Vantro bewerten</translation>
    </message>
    <message>
        <source>Enjoying Vantro?</source>
        <translation>Gefällt dir Vantro?</translation>
    </message>
    <message>
        <source>Tap a star to rate it.</source>
        <translation>Tippe auf einen Stern, um es zu bewerten.</translation>
    </message>
    <message>
        <source>%1 of 5 stars</source>
        <translation>%1 von 5 Sternen</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Nicht jetzt</translation>
    </message>
</context>
<context>
    <name>vantro::ApplySpeedButton</name>
    <message>
        <source>Apply speed</source>
        <translation>Tempo anwenden</translation>
    </message>
    <message>
        <source>Hold while the video plays to give it the dial&apos;s speed</source>
        <translation>Halten, während das Video läuft, gibt ihm das Tempo des Reglers</translation>
    </message>
</context>
<context>
    <name>vantro::CellMusicListScreen</name>
    <message>
        <source>Download</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Play preview</source>
        <translation>Hörprobe abspielen</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird geladen</translation>
    </message>
    <message>
        <source>Pause preview</source>
        <translation>Hörprobe anhalten</translation>
    </message>
    <message>
        <source>“%1” could not be downloaded. Tap it to try again.</source>
        <translation>„%1“ konnte nicht geladen werden. Tippe darauf, um es erneut zu versuchen.</translation>
    </message>
</context>
<context>
    <name>vantro::CircularSlider</name>
    <message>
        <source>Speed</source>
        <translation>Tempo</translation>
    </message>
</context>
<context>
    <name>vantro::CustomTabBar</name>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
</context>
<context>
    <name>vantro::DraftListView</name>
    <message>
        <source>edited just now</source>
        <translation>gerade eben bearbeitet</translation>
    </message>
    <message>
        <source>edited %1 min ago</source>
        <translation>vor %1 Min. bearbeitet</translation>
    </message>
    <message>
        <source>edited %1 h ago</source>
        <translation>vor %1 Std. bearbeitet</translation>
    </message>
    <message>
        <source>edited %1</source>
        <translation>bearbeitet am %1</translation>
    </message>
    <message>
        <source>Continue where you left off</source>
        <translation>Weitermachen, wo du aufgehört hast</translation>
    </message>
    <message>
        <source>Recent drafts</source>
        <translation>Letzte Entwürfe</translation>
    </message>
    <message>
        <source>Delete draft</source>
        <translation>Entwurf löschen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Remove this draft from the list?</source>
        <translation>Diesen Entwurf aus der Liste entfernen?</translation>
    </message>
</context>
<context>
    <name>vantro::EffectCollection</name>
    <message>
        <source>Effects</source>
        <translation>Effekte</translation>
    </message>
    <message>
        <source>Hold to paint this effect while the video plays</source>
        <translation>Halten malt diesen Effekt, während das Video läuft</translation>
    </message>
</context>
<context>
    <name>vantro::EffectControl</name>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
</context>
<context>
    <name>vantro::EffectTitle</name>
    <message>
        <source>Glitch</source>
        <translation>Glitch</translation>
    </message>
    <message>
        <source>Color Mirror</source>
        <translation>Spiegel</translation>
    </message>
    <message>
        <source>Color Mirror2</source>
        <translation>Spiegel 2</translation>
    </message>
    <message>
        <source>Snow</source>
        <translation>Schnee</translation>
    </message>
    <message>
        <source>Color Pop</source>
        <translation>Farbtupfer</translation>
    </message>
    <message>
        <source>Lights</source>
        <translation>Lichter</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Weltall</translation>
    </message>
    <message>
        <source>Flare</source>
        <translation>Blendung</translation>
    </message>
    <message>
        <source>Separate</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Black 3</source>
        <translation>Schwarz 3</translation>
    </message>
    <message>
        <source>Color Pop 9</source>
        <translation>Farbtupfer 9</translation>
    </message>
    <message>
        <source>Old Film</source>
        <translation>Alter Film</translation>
    </message>
    <message>
        <source>Raindow</source>
        <translation>Regenbogen</translation>
    </message>
</context>
<context>
    <name>vantro::EngineMessage</name>
    <message>
        <source>The video could not be added to your library.</source>
        <translation>Das Video konnte nicht zu deiner Mediathek hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The video could not be added to your library: %1</source>
        <translation>Das Video konnte nicht zu deiner Mediathek hinzugefügt werden: %1</translation>
    </message>
    <message>
        <source>The video of this draft has changed since it was edited.</source>
        <translation>Das Video dieses Entwurfs hat sich seit der Bearbeitung geändert.</translation>
    </message>
    <message>
        <source>The draft is larger than a draft may be.</source>
        <translation>Der Entwurf ist größer, als ein Entwurf sein darf.</translation>
    </message>
    <message>
        <source>The draft cannot be read.</source>
        <translation>Der Entwurf kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The video of this draft cannot be opened (%1).</source>
        <translation>Das Video dieses Entwurfs kann nicht geöffnet werden (%1).</translation>
    </message>
    <message>
        <source>The draft cannot be opened (%1).</source>
        <translation>Der Entwurf kann nicht geöffnet werden (%1).</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>Öffnen nicht möglich: %1</translation>
    </message>
    <message>
        <source>the file is gone</source>
        <translation>Datei nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>Lesen nicht möglich</translation>
    </message>
    <message>
        <source>The draft is damaged (it is not complete JSON).</source>
        <translation>Der Entwurf ist beschädigt (er ist kein vollständiges JSON).</translation>
    </message>
    <message>
        <source>The draft&apos;s video is not the one open.</source>
        <translation>Das Video des Entwurfs ist nicht das geöffnete.</translation>
    </message>
    <message>
        <source>The draft cannot be read: %1</source>
        <translation>Der Entwurf kann nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>vantro::ExportSheetView</name>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Beste</translation>
    </message>
    <message>
        <source>About %1 GB</source>
        <translation>Etwa %1 GB</translation>
    </message>
    <message>
        <source>About %1 MB</source>
        <translation>Etwa %1 MB</translation>
    </message>
    <message>
        <source>About %1 KB</source>
        <translation>Etwa %1 KB</translation>
    </message>
    <message>
        <source>Save options</source>
        <translation>Speicheroptionen</translation>
    </message>
    <message>
        <source>Save video</source>
        <translation>Video speichern</translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation>Größe: %1</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Frame rate: original</source>
        <translation>Bildrate: original</translation>
    </message>
    <message>
        <source>Frame rate: %1 per second</source>
        <translation>Bildrate: %1 pro Sekunde</translation>
    </message>
    <message>
        <source>Frame rate</source>
        <translation>Bildrate</translation>
    </message>
    <message>
        <source>QuickTime .mov</source>
        <translation>QuickTime .mov</translation>
    </message>
    <message>
        <source>MPEG-4 .mp4</source>
        <translation>MPEG-4 .mp4</translation>
    </message>
    <message>
        <source>Format: %1</source>
        <translation>Format: %1</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Quality: %1</source>
        <translation>Qualität: %1</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Estimated file size</source>
        <translation>Geschätzte Dateigröße</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save with these options</source>
        <translation>Mit diesen Optionen speichern</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Jetzt nicht</translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation>Schließen, ohne zu speichern</translation>
    </message>
    <message>
        <source>Estimating the file size…</source>
        <translation>Die Dateigröße wird geschätzt…</translation>
    </message>
    <message>
        <source>The file size cannot be estimated</source>
        <translation>Die Dateigröße lässt sich nicht schätzen</translation>
    </message>
</context>
<context>
    <name>vantro::FileCellMusicListScreen</name>
    <message>
        <source>From a file…</source>
        <translation>Aus einer Datei…</translation>
    </message>
    <message>
        <source>mp3, m4a, wav, flac or ogg</source>
        <translation>mp3, m4a, wav, flac oder ogg</translation>
    </message>
</context>
<context>
    <name>vantro::FocusRing</name>
    <message>
        <source>Focus</source>
        <translation>Fokus</translation>
    </message>
</context>
<context>
    <name>vantro::LibraryPermissionDialog</name>
    <message>
        <source>Allow Vantro to add videos to %1?</source>
        <translation>Darf Vantro Videos zu %1 hinzufügen?</translation>
    </message>
    <message>
        <source>Saved videos are copied there; nothing in it is changed or removed.</source>
        <translation>Gespeicherte Videos werden dorthin kopiert; nichts darin wird geändert oder entfernt.</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Nicht erlauben</translation>
    </message>
    <message>
        <source>Vantro: video library</source>
        <translation>Vantro: Videomediathek</translation>
    </message>
</context>
<context>
    <name>vantro::MusicControl</name>
    <message>
        <source>Music</source>
        <translation>Musik</translation>
    </message>
</context>
<context>
    <name>vantro::MusicListScreen</name>
    <message>
        <source>Choose a music file</source>
        <translation>Musikdatei wählen</translation>
    </message>
    <message>
        <source>Audio files (%1)</source>
        <translation>Audiodateien (%1)</translation>
    </message>
    <message>
        <source>“%1” cannot be opened. Choose an mp3, m4a, wav, flac or ogg file.</source>
        <translation>„%1“ lässt sich nicht öffnen. Wähle eine mp3-, m4a-, wav-, flac- oder ogg-Datei.</translation>
    </message>
    <message>
        <source>“%1” is not an audio file. Choose an mp3, m4a, wav, flac or ogg file.</source>
        <translation>„%1“ ist keine Audiodatei. Wähle eine mp3-, m4a-, wav-, flac- oder ogg-Datei.</translation>
    </message>
    <message>
        <source>Tracks</source>
        <translation>Titel</translation>
    </message>
</context>
<context>
    <name>vantro::MusicSlider</name>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
</context>
<context>
    <name>vantro::MusicView</name>
    <message>
        <source>Video volume</source>
        <translation>Lautstärke des Videos</translation>
    </message>
    <message>
        <source>Music volume</source>
        <translation>Lautstärke der Musik</translation>
    </message>
</context>
<context>
    <name>vantro::NavBarView</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>vantro::OnboardingView</name>
    <message>
        <source>Terms</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
</context>
<context>
    <name>vantro::PageTypeTexts</name>
    <message>
        <source>Welcome to Vantro!</source>
        <translation>Willkommen bei Vantro!</translation>
    </message>
    <message>
        <source>Make slow motion</source>
        <translation>Mach Zeitlupen</translation>
    </message>
    <message>
        <source>Discover modern style</source>
        <translation>Entdecke modernen Stil</translation>
    </message>
    <message>
        <source>Are you ready to create something 
awesome?</source>
        <translation>Bist du bereit, etwas 
Großartiges zu schaffen?</translation>
    </message>
    <message>
        <source>Change video speed easily</source>
        <translation>Ändere das Tempo ganz leicht</translation>
    </message>
    <message>
        <source>With the most outstanding 
effects</source>
        <translation>Mit den herausragendsten 
Effekten</translation>
    </message>
    <message>
        <source>Let’s Go!</source>
        <translation>Los geht’s!</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
</context>
<context>
    <name>vantro::PoliticsTermController</name>
    <message>
        <source>The terms page cannot be shown here.</source>
        <translation>Die Nutzungsbedingungen können hier nicht angezeigt werden.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Vantro: terms of use</source>
        <translation>Vantro: Nutzungsbedingungen</translation>
    </message>
</context>
<context>
    <name>vantro::RedactorScreen</name>
    <message>
        <source>Open a video</source>
        <translation>Video öffnen</translation>
    </message>
    <message>
        <source>Videos (%1)</source>
        <translation>Videos (%1)</translation>
    </message>
    <message>
        <source>This file can&apos;t be opened as a video</source>
        <translation>Diese Datei lässt sich nicht als Video öffnen</translation>
    </message>
    <message>
        <source>Wait until the video is saved, then open the next one.</source>
        <translation>Warte, bis das Video gespeichert ist, und öffne dann das nächste.</translation>
    </message>
    <message>
        <source>The video can&apos;t be played any more: %1</source>
        <translation>Das Video lässt sich nicht mehr abspielen: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Continue where you left off?</source>
        <translation>Weitermachen, wo du aufgehört hast?</translation>
    </message>
    <message>
        <source>This video has a draft from an earlier session.</source>
        <translation>Zu diesem Video gibt es einen Entwurf aus einer früheren Sitzung.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weitermachen</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>“%1” has no picture, only sound. Open a video first; then this file can be its music.</source>
        <translation>„%1“ hat kein Bild, nur Ton. Öffne zuerst ein Video; dann kann diese Datei seine Musik werden.</translation>
    </message>
    <message>
        <source>“%1” has no picture</source>
        <translation>„%1“ hat kein Bild</translation>
    </message>
    <message>
        <source>It holds only sound. Use it as the music of this video?</source>
        <translation>Sie enthält nur Ton. Als Musik für dieses Video verwenden?</translation>
    </message>
    <message>
        <source>Use as music</source>
        <translation>Als Musik verwenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>vantro::SaveView</name>
    <message>
        <source>Time left</source>
        <translation>Verbleibende Zeit</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel saving</source>
        <translation>Speichern abbrechen</translation>
    </message>
    <message>
        <source>About %1 s left</source>
        <translation>Noch etwa %1 s</translation>
    </message>
    <message>
        <source>About %1 min %2 s left</source>
        <translation>Noch etwa %1 min %2 s</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Play the saved movie</source>
        <translation>Den gespeicherten Film abspielen</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>Gespeichert als %1</translation>
    </message>
</context>
<context>
    <name>vantro::SettingsPage</name>
    <message>
        <source>390 × 844 (default)</source>
        <translation>390 × 844 (Standard)</translation>
    </message>
    <message>
        <source>Vantro settings</source>
        <translation>Vantro-Einstellungen</translation>
    </message>
    <message>
        <source>Ask when saving</source>
        <translation>Beim Speichern fragen</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Erlaubt</translation>
    </message>
    <message>
        <source>Not allowed</source>
        <translation>Nicht erlaubt</translation>
    </message>
    <message>
        <source>Adding videos to the library</source>
        <translation>Videos zur Mediathek hinzufügen</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Wählen…</translation>
    </message>
    <message>
        <source>Library folder</source>
        <translation>Mediathek-Ordner</translation>
    </message>
    <message>
        <source>Screen (points)</source>
        <translation>Bildschirm (Punkte)</translation>
    </message>
    <message>
        <source>Window scale</source>
        <translation>Fenstergröße</translation>
    </message>
    <message>
        <source>the pack installed with Vantro</source>
        <translation>das mit Vantro installierte Paket</translation>
    </message>
    <message>
        <source>Music source</source>
        <translation>Musikquelle</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Blend</source>
        <translation>Überblenden</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Bewegung</translation>
    </message>
    <message>
        <source>Smooth slow motion</source>
        <translation>Weiche Zeitlupe</translation>
    </message>
    <message>
        <source>Folder, screen, scale and smooth slow motion apply the next time Vantro starts.</source>
        <translation>Ordner, Bildschirm, Größe und weiche Zeitlupe gelten ab dem nächsten Start von Vantro.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Choose the library folder</source>
        <translation>Mediathek-Ordner wählen</translation>
    </message>
</context>
<context>
    <name>vantro::SliderLayer</name>
    <message>
        <source>%1×</source>
        <translation>%1×</translation>
    </message>
</context>
<context>
    <name>vantro::SpeedControl</name>
    <message>
        <source>Speed</source>
        <translation>Tempo</translation>
    </message>
</context>
<context>
    <name>vantro::SpeedControlsView</name>
    <message>
        <source>slower</source>
        <translation>langsamer</translation>
    </message>
    <message>
        <source>faster</source>
        <translation>schneller</translation>
    </message>
</context>
<context>
    <name>vantro::TimeLineClock</name>
    <message>
        <source>Time in the edited video</source>
        <translation>Zeit im bearbeiteten Video</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
<context>
    <name>vantro::TimeLineSeekArea</name>
    <message>
        <source>Timeline</source>
        <translation>Zeitleiste</translation>
    </message>
    <message>
        <source>Left and Right step by a tenth of a second</source>
        <translation>Links und Rechts gehen um eine Zehntelsekunde weiter</translation>
    </message>
    <message>
        <source>%1 s of %2 s</source>
        <translation>%1 s von %2 s</translation>
    </message>
</context>
<context>
    <name>vantro::TimeLineTrim</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>vantro::TimeLineTrimHandle</name>
    <message>
        <source>Start of the trim</source>
        <translation>Anfang des Zuschnitts</translation>
    </message>
    <message>
        <source>End of the trim</source>
        <translation>Ende des Zuschnitts</translation>
    </message>
    <message>
        <source>Drag it, or press Left and Right, to cut the beginning of the video</source>
        <translation>Ziehen oder mit Links und Rechts verschieben, um den Anfang des Videos abzuschneiden</translation>
    </message>
    <message>
        <source>Drag it, or press Left and Right, to cut the end of the video</source>
        <translation>Ziehen oder mit Links und Rechts verschieben, um das Ende des Videos abzuschneiden</translation>
    </message>
    <message>
        <source>Drag to cut the beginning</source>
        <translation>Ziehen, um den Anfang abzuschneiden</translation>
    </message>
    <message>
        <source>Drag to cut the end</source>
        <translation>Ziehen, um das Ende abzuschneiden</translation>
    </message>
</context>
<context>
    <name>vantro::TopBarMusicListScreen</name>
    <message>
        <source>Choose music</source>
        <translation>Musik wählen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>vantro::TopMusicList</name>
    <message>
        <source>Music tracks</source>
        <translation>Musiktitel</translation>
    </message>
    <message>
        <source>“%1” is no longer on this computer.</source>
        <translation>„%1“ ist nicht mehr auf diesem Computer.</translation>
    </message>
    <message>
        <source>“%1” could not be downloaded. Tap it to try again.</source>
        <translation>„%1“ konnte nicht geladen werden. Tippe darauf, um es erneut zu versuchen.</translation>
    </message>
</context>
<context>
    <name>vantro::TopMusicListCell</name>
    <message>
        <source>Not downloaded: press to download and use it</source>
        <translation>Nicht geladen: drücken, um ihn zu laden und zu nehmen</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird geladen</translation>
    </message>
    <message>
        <source>Press to use it under the video</source>
        <translation>Drücken legt ihn unter das Video</translation>
    </message>
    <message>
        <source>Under the video: press to take it off</source>
        <translation>Unter dem Video: drücken nimmt ihn weg</translation>
    </message>
</context>
<context>
    <name>vantro::TopMusicListCellMore</name>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Opens the list of every track</source>
        <translation>Öffnet die Liste aller Titel</translation>
    </message>
</context>
<context>
    <name>vantro::UndoButton</name>
    <message>
        <source>Undo the last stroke (Ctrl+Z)</source>
        <translation>Letzten Strich rückgängig machen (Strg+Z)</translation>
    </message>
    <message>
        <source>Redo the stroke undone (Ctrl+Shift+Z)</source>
        <translation>Rückgängig gemachten Strich wiederholen (Strg+Umschalt+Z)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
</context>
<context>
    <name>vantro::VideoTimeLineLayer</name>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
</context>
</TS>
