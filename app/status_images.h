#pragma once
// The pictures of the main window: the five status images of the grid's
// image column and the command images of the menus and the tool bar, drawn
// in code so that they stay sharp at every size.

class TImageList;

// The status images in the order of TRowImage: idle (empty), being checked,
// queued, first duplicate, further duplicate. Sets the list to 12 x 12 and
// stores each image at 12, 18 and 24 pixels.
void FillStatusImages(TImageList& list);

// The command images, in the order of TCommandImage, for a list of the base
// size (16 for the menus, 24 for the tool bar); each image is stored at the
// base size and at one and a half and twice that size.
enum TCommandImage : int {
    kCmdImageOpen = 0,
    kCmdImageCheck,
    kCmdImageAbort,
    kCmdImageSort,
    kCmdImageOpenUrl,
    kCmdImageEdit,
    kCmdImageReport,
    kCmdImageClose,
    kCmdImageFind,
    kCmdImageHelp,
    kCmdImageCount
};
void FillCommandImages(TImageList& list, int baseSize);
