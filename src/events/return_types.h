// The 21 return types of an origin-return event and the choice made in the
// return-operation dialog (frmOrigin).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lintor {

inline constexpr int kReturnTypeCount = 21;

// Item texts of cboGraphType, index = return type 0..20.
extern const std::array<const char*, kReturnTypeCount> kReturnTypeTexts;

// Direction the event list shows for a return type: "CW", "CCW", or "----"
// for type 0 and any value outside 1..20.
std::string ReturnTypeDirection(int64_t type);

// Picture numbers of ilsGraph: 1 is the neutral picture, 2..22 belong to types 0..20.
inline constexpr int kNeutralPicture = 1;
inline constexpr int ReturnTypePicture(int type) {
    return type + 2;
}

// The dialog's choice: the chosen item (-1 = none) and the picture shown.
struct ReturnTypeChoice {
    int item = 0;
    int picture = kNeutralPicture;  // as loaded: item 0 chosen, neutral picture

    // Choosing an item in the list (item -1 = no choice).
    void Choose(int newItem);
};

// Shows the type held in the editor's parameter box: a number 0..20 chooses
// its item, any other number item 0; text that is not a number changes nothing.
void ReadSetting(ReturnTypeChoice& choice, const std::string& parameterText);

// Writes the chosen type into the editor's parameter box as two decimal
// digits ("00".."20"); always succeeds.
bool WriteSetting(const ReturnTypeChoice& choice, std::string& parameterText);

}  // namespace lintor
