#include "events/return_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace lintor {
namespace {

bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Every picture of types 5..20 tells what its item text says: the start
// direction and speed, the sensor, the direction of the detection and where
// it stops; the legs join up and stay between the limit sensors.
TEST(ReturnPictures, OrgPicturesFollowTheirItemTexts) {
    for (int type = 5; type < kReturnTypeCount; ++type) {
        const std::string text = kReturnTypeTexts[type];
        SCOPED_TRACE(text);
        const ReturnPicture p = ReturnPictureData(ReturnTypePicture(type));
        const Direction start = text.compare(3, 3, "CCW") == 0 ? Direction::Ccw : Direction::Cw;
        const Direction detect = contains(text, "検出をCCW") ? Direction::Ccw : Direction::Cw;
        const LegSpeed speed = contains(text, "高速移動開始") ? LegSpeed::Fast : LegSpeed::Creep;
        const bool both = contains(text, "ORG1&2") || contains(text, "ORG1G2");

        EXPECT_EQ(p.showOrg1And2, both);
        EXPECT_EQ(p.showOrg, !both);
        EXPECT_FALSE(p.showZero);
        ASSERT_FALSE(p.legs.empty());
        EXPECT_EQ(p.legs.front().direction(), start);
        EXPECT_EQ(p.legs.front().speed, speed);
        EXPECT_EQ(p.legs.back().direction(), detect);
        EXPECT_EQ(p.legs.back().speed, LegSpeed::Creep);  // detection is always slow
        EXPECT_EQ(p.legs.back().to, p.stop);
        // Moving CW the signal comes on at the sensor's left edge, CCW at its right edge.
        const int edge = both ? (detect == Direction::Cw ? kOrg2From : kOrg2To)
                              : (detect == Direction::Cw ? kOrgFrom : kOrgTo);
        EXPECT_EQ(p.stop, edge);
        // A fast approach cannot stop on the signal: the last leg is never the first.
        if (speed == LegSpeed::Fast) {
            EXPECT_GE(p.legs.size(), 2u);
        }
        for (std::size_t i = 0; i < p.legs.size(); ++i) {
            EXPECT_FALSE(p.legs[i].alternative);
            EXPECT_GT(p.legs[i].from, kAxisBackwardLimit);
            EXPECT_LT(p.legs[i].from, kAxisForwardLimit);
            EXPECT_NE(p.legs[i].from, p.legs[i].to);
            if (i + 1 < p.legs.size()) {
                EXPECT_EQ(p.legs[i].to, p.legs[i + 1].from);
                // Every turn happens on the far side of the whole sensor.
                const int lo = both ? kOrg1From : kOrgFrom, hi = both ? kOrg1To : kOrgTo;
                EXPECT_TRUE(p.legs[i].to < lo || p.legs[i].to > hi) << i;
            }
        }
    }
}

TEST(ReturnPictures, ZeroAndLimitPictures) {
    struct Case {
        int type;
        std::size_t legs;
        Direction first;
        LegSpeed speed;
        int stop;
    } cases[] = {
        {0, 2, Direction::Cw, LegSpeed::Fast, kAxisZero},
        {1, 1, Direction::Cw, LegSpeed::Fast, kAxisZero},
        {2, 1, Direction::Ccw, LegSpeed::Fast, kAxisZero},
        {3, 1, Direction::Cw, LegSpeed::Creep, kAxisForwardLimit},
        {4, 1, Direction::Ccw, LegSpeed::Creep, kAxisBackwardLimit},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        const ReturnPicture p = ReturnPictureData(ReturnTypePicture(k.type));
        EXPECT_FALSE(p.showOrg || p.showOrg1And2);
        EXPECT_EQ(p.showZero, k.type <= 2);
        ASSERT_EQ(p.legs.size(), k.legs);
        EXPECT_EQ(p.legs[0].direction(), k.first);
        EXPECT_EQ(p.legs[0].speed, k.speed);
        EXPECT_EQ(p.stop, k.stop);
        for (const auto& leg : p.legs) EXPECT_EQ(leg.to, k.stop);
    }
    // Type 0 picks the direction itself: the other way is the dashed alternative.
    const ReturnPicture auto0 = ReturnPictureData(2);
    EXPECT_FALSE(auto0.legs[0].alternative);
    EXPECT_TRUE(auto0.legs[1].alternative);
    EXPECT_EQ(auto0.legs[1].direction(), Direction::Ccw);
}

TEST(ReturnPictures, NeutralPictureHasNoMotion) {
    for (int picture : {kNeutralPicture, 0, 23, -5}) {
        const ReturnPicture p = ReturnPictureData(picture);
        EXPECT_TRUE(p.legs.empty()) << picture;
        EXPECT_EQ(p.stop, -1) << picture;
    }
}

}  // namespace
}  // namespace lintor
