// The pictures of the return-operation dialog (ilsGraph) as data: for each
// return type, the motion it makes along the axis, and from that the legs a
// window draws. Positions are in picture units: the picture is 400 x 160,
// the axis runs left (CCW) to right (CW).
#pragma once

#include <array>
#include <vector>

#include "events/return_types.h"

namespace lintor {

inline constexpr int kPictureCount = 22;  // picture 1 neutral, 2..22 types 0..20
inline constexpr int kPictureWidth = 400;
inline constexpr int kPictureHeight = 160;

// Places on the axis, in picture units.
inline constexpr int kAxisBackwardLimit = 30;  // BL sensor, the CCW end
inline constexpr int kAxisForwardLimit = 370;  // FL sensor, the CW end
inline constexpr int kAxisZero = 200;          // coordinate 0
// ORG: one sensor zone; ORG1&2: the narrow ORG2 signal inside the ORG1 zone.
inline constexpr int kOrgFrom = 184, kOrgTo = 216;
inline constexpr int kOrg1From = 172, kOrg1To = 228;
inline constexpr int kOrg2From = 194, kOrg2To = 206;

enum class Direction { Auto, Cw, Ccw };
enum class LegSpeed { Fast, Creep };  // high speed, constant (creep) speed

// Where a return stops.
enum class ReturnTarget {
    Zero,           // coordinate 0
    ForwardLimit,   // the FL sensor
    BackwardLimit,  // the BL sensor
    Org,            // the edge of ORG met in the detection direction
    Org1And2,       // the place where ORG1 and ORG2 are both on
};

// One return type as its caption states it.
struct ReturnMotion {
    ReturnTarget target;
    Direction start;      // direction the motion starts in
    LegSpeed startSpeed;  // high speed or constant speed
    Direction detect;     // direction of the final approach (detection)
};

extern const std::array<ReturnMotion, kReturnTypeCount> kReturnMotions;

// One arrow of a picture: a stretch of motion from `from` to `to` at one
// speed. An alternative leg is drawn dashed: the other way the same type
// may go (type 0 picks its direction by itself).
struct PictureLeg {
    int from = 0;
    int to = 0;
    LegSpeed speed = LegSpeed::Fast;
    bool alternative = false;

    Direction direction() const { return to > from ? Direction::Cw : Direction::Ccw; }
};

// What one picture shows.
struct ReturnPicture {
    bool showOrg = false;          // the ORG sensor zone
    bool showOrg1And2 = false;     // the ORG1 zone with ORG2 inside
    bool showZero = false;         // the coordinate-0 mark
    std::vector<PictureLeg> legs;  // in the order they are run
    int stop = -1;                 // where the motion stops; -1 none (neutral picture)
};

// Picture 1..22 (1 = neutral: the axis with its sensors, no motion). Any
// other number gives the neutral picture.
ReturnPicture ReturnPictureData(int picture);

}  // namespace lintor
