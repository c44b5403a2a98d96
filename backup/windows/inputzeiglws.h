// The backup drive choice Tinputzeiglwsfrm: the backup folder was found on several drives, the
// user picks one; the window closes only after a pick.
#pragma once

#include "backup/windows/drive_choice.h"

// Client area 478 × 315, a single fixed border without caption buttons, the group's caption
// above its frame.
inline constexpr DriveChoiceLook inputzeiglws_look{
    .client_width = 478,
    .label1_width = 437,
    .first_item = 16,
    .group_caption = FL_ALIGN_TOP_LEFT,
    .frame = Frame::dialog,
};

class Tinputzeiglwsfrm : public DriveChoiceForm {
 public:
  explicit Tinputzeiglwsfrm(const DriveChoiceWindow& w) : DriveChoiceForm(w, inputzeiglws_look) {}
};
