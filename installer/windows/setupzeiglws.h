// The drive choice window Tsetupzeiglwsfrm: several drives hold an installation, pick one.
#pragma once

#include "backup/windows/drive_choice.h"

// Client area 416 × 315, no caption, no title-bar buttons and no system menu; the group's
// caption inside its frame.
inline constexpr DriveChoiceLook setupzeiglws_look{
    .client_width = 416,
    .label1_width = 381,
    .first_item = 18,
    .group_caption = FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE,
    .frame = Frame::bare,
};

class Tsetupzeiglwsfrm : public DriveChoiceForm {
 public:
  explicit Tsetupzeiglwsfrm(const DriveChoiceWindow& w) : DriveChoiceForm(w, setupzeiglws_look) {}
};
