#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <functional>

// The program's own pictures, found by their fixed picture IDs. Each accessor loads its
// picture at its first call, keeps it for the rest of the run and hands out the same
// picture afterwards. A picture that cannot be had comes back empty (null) and is not
// kept, so the next call tries again; callers draw nothing for an empty picture.
// GUI thread only.
namespace Pictures {

enum PictureID : int {
    Farbreihe1ID = 168,
    Farbreihe2ID = 169,
    Gruppe0ID = 170,
    Gruppe1ID = 171,
    Gruppe2ID = 172,
    Gruppe3ID = 173,
    Gruppe4ID = 174,
    Gruppe5ID = 175,
    Gruppe6ID = 176,
    // There is no picture 177.
    GruppeMacID = 178,
    GruppeWinID = 179,
    GruppeTuxID = 180,
    OptionenID = 181,
    fahID = 182,
    IconID = 183,
    HintergrundID = 184,
    MadeWithLogoID = 185,
};

// Sizes of the pictures, in pixels.
inline constexpr int GroupPictureSize = 15; // group markers and system badges
inline constexpr int SwatchWidth = 40;      // Farbreihe1/2: one 25-pixel row per group button
inline constexpr int SwatchHeight = 100;
inline constexpr int SwatchRowHeight = 25;
inline constexpr int ToolbarPictureSize = 32; // Optionen, fah
inline constexpr int IconSize = 128;          // the program icon
inline constexpr int HintergrundWidth = 320;  // the About window's backdrop
inline constexpr int HintergrundHeight = 360;
inline constexpr int LogoWidth = 210; // MadeWithLogo
inline constexpr int LogoHeight = 32;

// Swatches of the colour groups 1 to 4 and 5 to 7 (the last row of Farbreihe2 is empty).
QPixmap Farbreihe1();
QPixmap Farbreihe2();
// Group markers for the group codes 1 to 7.
QPixmap Gruppe0();
QPixmap Gruppe1();
QPixmap Gruppe2();
QPixmap Gruppe3();
QPixmap Gruppe4();
QPixmap Gruppe5();
QPixmap Gruppe6();
// Operating-system badges for the group codes 10, 12 and 11.
QPixmap GruppeMac();
QPixmap GruppeWin();
QPixmap GruppeTux();
// Toolbar pictures of the settings window ("Einstellungen", "Clients").
QPixmap Optionen();
QPixmap fah();
// The program icon.
QPixmap Icon();
// The About window's backdrop and the logo in it (opaque).
QPixmap Hintergrund();
QPixmap MadeWithLogo();

// Any of the pictures by ID; empty for an ID without a picture (177 and all others).
QPixmap picture(int id);
// The same picture as an image (empty when the picture cannot be had).
QImage image(int id);
// True for the pictures drawn over their background (all but Hintergrund and MadeWithLogo):
// their surroundings are transparent.
bool isTransparent(int id);

// The picture ID for a client's group code: 1 to 7 the group markers, 10 Mac, 11 Linux,
// 12 Windows; 0 for every other code (no picture).
int groupPictureID(int groupCode);
// The picture for a group code; empty for a code without a picture.
QPixmap groupPicture(int groupCode);
// The colour of the colour groups 1 to 7; an invalid colour for other codes.
QColor groupColour(int groupCode);

// Makes the program icon the plain tile and the application's window icon; the window
// icon stays the plain icon whatever the tile shows. Called once at start-up, after the
// QApplication exists; later calls do nothing more.
void installProgramIcon();

// Drops every kept picture (the next call of an accessor loads again).
void releaseAll();

// Test seams. The source draws a picture by ID (an empty image: no such picture); null
// gives back the program's own pictures. Setting a source drops the kept pictures.
using Source = std::function<QImage(int id)>;
void setSourceForTest(Source source);
// The program's own drawing of a picture, whatever source is set.
QImage drawPicture(int id);
// How many times the picture was loaded from the source since the last setSourceForTest.
int loadCount(int id);

} // namespace Pictures
