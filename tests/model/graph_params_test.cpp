/*
 * Checks that GraphShare packs its parameters into a little-endian byte buffer with no padding
 * between fields, and that Unpack of that buffer gives back an equal value.
 */
#include "model/graph_params.h"

#include <gtest/gtest.h>

namespace lintor {
namespace {

TEST(GraphShare, PacksLittleEndianWithoutGapsAndRoundTrips) {
    GraphShare s;
    s.Params = GraphParams::Defaults();
    s.Params.IntParams[0] = 0x01020304;
    s.Params.IntParams[25] = -1;
    s.MoveUnit = 4296;
    auto bytes = s.Pack();
    // 148 bytes = 28 four-byte integers (0–111), then 4 doubles (112–143), then a 4-byte MoveUnit
    // at 144.
    ASSERT_EQ(bytes.size(), 148u);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[100], 0xFF);  // element 25 at offset 100
    // RealParams[0] = 1.0 at offset 112: 00 00 00 00 00 00 F0 3F
    EXPECT_EQ(bytes[118], 0xF0);
    EXPECT_EQ(bytes[119], 0x3F);
    EXPECT_EQ(bytes[144], 0xC8);  // 4296 = 0x10C8
    EXPECT_EQ(bytes[145], 0x10);
    EXPECT_EQ(GraphShare::Unpack(bytes.data()), s);
    EXPECT_TRUE(s.Params.isGraphEvent());
}

}  // namespace
}  // namespace lintor
