// The program's pictures, compiled into the binary from medium/pictures and decoded on first use.
// Each accessor returns the same image for the whole run; never delete it.
#pragma once

class Fl_Image;
class Fl_RGB_Image;

Fl_Image* setup_picture();           // setup window, 169 x 225
Fl_Image* info_picture();            // information window, 65 x 105
Fl_Image* question_picture();        // question window, 65 x 105
Fl_Image* help_picture();            // help window, 65 x 105
Fl_Image* closing_logo_picture();    // closing screen Image1, 33 x 33
Fl_Image* closing_banner_picture();  // closing screen Image2, 561 x 161
Fl_Image* closing_fish_picture();    // closing screen Image3, 128 x 73
// The program's icon for the window manager, 48 x 48, rendered from packaging/icons.
Fl_RGB_Image* window_icon();
// The cancel button's symbol, a small red cross drawn in code, 12 x 12.
Fl_Image* cancel_symbol();

// The same picture drawn at twice its size, for windows drawn larger (scale.h); nullptr for
// pictures that have none.
Fl_Image* picture_at_twice_the_size(const Fl_Image* picture);

// A copy of `picture` scaled to fit w x h with its proportions kept, or the picture itself when
// it fits exactly. The caller owns a copy; compare with the argument before deleting.
Fl_Image* fit_picture(Fl_Image* picture, int w, int h);
