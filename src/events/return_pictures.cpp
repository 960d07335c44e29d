#include "events/return_pictures.h"

namespace lintor {

namespace {

using D = Direction;
using S = LegSpeed;
using T = ReturnTarget;

// Where a motion starts, on the side its first direction leads away from.
constexpr int kStartCw = 70;    // left of everything, moving right
constexpr int kStartCcw = 330;  // right of everything, moving left
// Where a motion that ran over the sensor has come to rest.
constexpr int kBeyondCw = 262;
constexpr int kBeyondCcw = 138;

int startOf(D d) {
    return d == D::Ccw ? kStartCcw : kStartCw;
}
int beyond(D d) {
    return d == D::Ccw ? kBeyondCcw : kBeyondCw;
}

// The edge of the sensor met when approaching in direction `d`: moving
// right (CW) the signal comes on at the zone's left edge, moving left at
// its right edge. ORG1&2 are both on only over ORG2, which lies inside ORG1.
int detectionEdge(T target, D d) {
    if (target == T::Org1And2) return d == D::Cw ? kOrg2From : kOrg2To;
    return d == D::Cw ? kOrgFrom : kOrgTo;
}

ReturnPicture motionPicture(const ReturnMotion& m) {
    ReturnPicture p;
    switch (m.target) {
        case T::Zero:
            p.showZero = true;
            p.stop = kAxisZero;
            if (m.start == D::Auto) {
                p.legs = {{kStartCw, kAxisZero, S::Fast, false},
                          {kStartCcw, kAxisZero, S::Fast, true}};
            } else {
                p.legs = {{startOf(m.start), kAxisZero, m.startSpeed, false}};
            }
            return p;
        case T::ForwardLimit:
            p.stop = kAxisForwardLimit;
            p.legs = {{kStartCw, kAxisForwardLimit, m.startSpeed, false}};
            return p;
        case T::BackwardLimit:
            p.stop = kAxisBackwardLimit;
            p.legs = {{kStartCcw, kAxisBackwardLimit, m.startSpeed, false}};
            return p;
        case T::Org:
        case T::Org1And2:
            break;
    }
    p.showOrg = m.target == T::Org;
    p.showOrg1And2 = m.target == T::Org1And2;
    p.stop = detectionEdge(m.target, m.detect);
    const int start = startOf(m.start);
    if (m.start == m.detect && m.startSpeed == S::Creep) {
        // Already slow and heading the detection way: it stops on the signal.
        p.legs = {{start, p.stop, S::Creep, false}};
    } else if (m.start == m.detect) {
        // Too fast to stop on the signal: it runs over, backs off past the
        // sensor and comes in again slowly.
        const D back = m.detect == D::Cw ? D::Ccw : D::Cw;
        p.legs = {{start, beyond(m.start), S::Fast, false},
                  {beyond(m.start), beyond(back), S::Creep, false},
                  {beyond(back), p.stop, S::Creep, false}};
    } else {
        // It runs over the sensor, turns and detects on the way back.
        p.legs = {{start, beyond(m.start), m.startSpeed, false},
                  {beyond(m.start), p.stop, S::Creep, false}};
    }
    return p;
}

}  // namespace

const std::array<ReturnMotion, kReturnTypeCount> kReturnMotions = {{
    {T::Zero, D::Auto, S::Fast, D::Auto},       // 00 座標0（方向自動判別）へ高速移動
    {T::Zero, D::Cw, S::Fast, D::Cw},           // 01 座標0（CW方向）へ高速移動
    {T::Zero, D::Ccw, S::Fast, D::Ccw},         // 02 座標0（CCW方向）へ高速移動
    {T::ForwardLimit, D::Cw, S::Creep, D::Cw},  // 03 FLを原点とし、定速移動
    {T::BackwardLimit, D::Ccw, S::Creep, D::Ccw},  // 04 BLを原点とし、定速移動
    {T::Org, D::Cw, S::Fast, D::Cw},               // 05
    {T::Org, D::Cw, S::Fast, D::Ccw},              // 06
    {T::Org, D::Ccw, S::Fast, D::Cw},              // 07
    {T::Org, D::Ccw, S::Fast, D::Ccw},             // 08
    {T::Org1And2, D::Cw, S::Fast, D::Cw},          // 09
    {T::Org1And2, D::Cw, S::Fast, D::Ccw},         // 10
    {T::Org1And2, D::Ccw, S::Fast, D::Cw},         // 11
    {T::Org1And2, D::Ccw, S::Fast, D::Ccw},        // 12
    {T::Org, D::Cw, S::Creep, D::Cw},              // 13
    {T::Org, D::Cw, S::Creep, D::Ccw},             // 14
    {T::Org, D::Ccw, S::Creep, D::Cw},             // 15
    {T::Org, D::Ccw, S::Creep, D::Ccw},            // 16
    {T::Org1And2, D::Cw, S::Creep, D::Cw},         // 17
    {T::Org1And2, D::Cw, S::Creep, D::Ccw},        // 18
    {T::Org1And2, D::Ccw, S::Creep, D::Cw},        // 19
    {T::Org1And2, D::Ccw, S::Creep, D::Ccw},       // 20
}};

ReturnPicture ReturnPictureData(int picture) {
    const int type = picture - 2;
    if (type < 0 || type >= kReturnTypeCount) {
        ReturnPicture neutral;
        neutral.showOrg = true;
        return neutral;
    }
    return motionPicture(kReturnMotions[static_cast<std::size_t>(type)]);
}

}  // namespace lintor
