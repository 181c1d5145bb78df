/*
 * Feeds data bytes to the decoder and checks what it returns and holds after them. A byte's high
 * four bits are a tag and its low four a value: tags 1 to 4 set the first four registers, tag 0
 * sets the fifth, tag F ends a frame and returns the distance, and tags 5 to E are ignored. The
 * longer streams are tables played into a fresh decoder by a shared helper; the other tests sweep
 * byte ranges or check the start state and the reset.
 */
#include "sensor/counter_decoder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace sensor {
namespace {

// One row of a stream. The registers run from ten thousands down to units, so {0, 1, 2, 3, 4}
// stands for 1234.
struct DecodedByte {
    std::uint8_t dataByte;
    DigitRegisters registersAfter;
    std::optional<std::int32_t> shown; // the live distance returned at this byte, if any
};

// Feeds the bytes in order to one decoder and checks the state after each of them. The last
// frame is the registers of the last row that showed a distance, all 0 before the first.
void expectDecodes(const std::vector<DecodedByte>& rows) {
    // One decoder per call: a table starts from zeroed registers, and a digit set in one row
    // carries into the next.
    CounterDecoder decoder;
    DigitRegisters lastShown{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DecodedByte& row = rows[i];
        // The int makes the byte print as a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "row " << i << ", data byte 0x" << std::hex << int{row.dataByte});
        EXPECT_EQ(decoder.decode(row.dataByte), row.shown);
        EXPECT_EQ(decoder.registers(), row.registersAfter);
        // Updated before the check below, so an end of frame must already have stored its own
        // digits, while a digit row must leave the previous frame in place.
        if (row.shown) {
            lastShown = row.registersAfter;
        }
        EXPECT_EQ(decoder.lastFrame(), lastShown);
    }
}

TEST(CounterDecoder, StartsWithEveryRegisterAndTheLastFrameAtZero) {
    CounterDecoder decoder;
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 0, 0, 0, 0}));
    EXPECT_EQ(decoder.lastFrame(), (DigitRegisters{0, 0, 0, 0, 0}));
}

// Two frames, the second sending only its units digit, an ignored tag, an end of frame with
// value bits set, and a tens digit above 9 that weighs 120.
TEST(CounterDecoder, DecodesTheSensorStreamByteByByte) {
    // The last row adds up to 1000 + 200 + 12 * 10 + 5 = 1325: a digit above 9 is neither capped
    // nor carried into the hundreds register.
    expectDecodes({
        {0x10, {0, 0, 0, 0, 0}, std::nullopt},
        {0x21, {0, 1, 0, 0, 0}, std::nullopt},
        {0x32, {0, 1, 2, 0, 0}, std::nullopt},
        {0x43, {0, 1, 2, 3, 0}, std::nullopt},
        {0x04, {0, 1, 2, 3, 4}, std::nullopt},
        {0xF0, {0, 1, 2, 3, 4}, 1234},
        {0x05, {0, 1, 2, 3, 5}, std::nullopt},
        {0x7E, {0, 1, 2, 3, 5}, std::nullopt},
        {0xF9, {0, 1, 2, 3, 5}, 1235},
        {0x4C, {0, 1, 2, 12, 5}, std::nullopt},
        {0xF0, {0, 1, 2, 12, 5}, 1325},
    });
}

TEST(CounterDecoder, EdgeCasesOfFrames) {
    struct Case {
        const char* name;
        std::vector<DecodedByte> rows;
    };
    // With 15 in every register the distance is 15 * 11111 = 166665, more than 16 bits can hold.
    // In the rollover case the registers pass through 2999, 2099 and 2009 between 1999 and 2000,
    // and none of these mixtures may be shown.
    const std::vector<Case> cases = {
        {"every digit at 15 gives the largest distance",
         {{0x1F, {15, 0, 0, 0, 0}, std::nullopt},
          {0x2F, {15, 15, 0, 0, 0}, std::nullopt},
          {0x3F, {15, 15, 15, 0, 0}, std::nullopt},
          {0x4F, {15, 15, 15, 15, 0}, std::nullopt},
          {0x0F, {15, 15, 15, 15, 15}, std::nullopt},
          {0xF0, {15, 15, 15, 15, 15}, 166665}}},
        {"five zero digits give 0",
         {{0x10, {0, 0, 0, 0, 0}, std::nullopt},
          {0x20, {0, 0, 0, 0, 0}, std::nullopt},
          {0x30, {0, 0, 0, 0, 0}, std::nullopt},
          {0x40, {0, 0, 0, 0, 0}, std::nullopt},
          {0x00, {0, 0, 0, 0, 0}, std::nullopt},
          {0xF0, {0, 0, 0, 0, 0}, 0}}},
        {"two ends of frame in a row show the same distance twice",
         {{0x27, {0, 7, 0, 0, 0}, std::nullopt},
          {0xF0, {0, 7, 0, 0, 0}, 7000},
          {0xF0, {0, 7, 0, 0, 0}, 7000}}},
        {"an end of frame with no digit before it shows the registers as they stand",
         {{0xF3, {0, 0, 0, 0, 0}, 0}}},
        {"a digit without an end of frame changes its register only",
         {{0x38, {0, 0, 8, 0, 0}, std::nullopt}}},
        {"digits in any order, the later of a repeated digit kept",
         {{0x09, {0, 0, 0, 0, 9}, std::nullopt},
          {0x41, {0, 0, 0, 1, 9}, std::nullopt},
          {0x12, {2, 0, 0, 1, 9}, std::nullopt},
          {0x43, {2, 0, 0, 3, 9}, std::nullopt},
          {0xF0, {2, 0, 0, 3, 9}, 20039}}},
        {"the count rolling over keeps the last frame whole until its end",
         {{0x10, {0, 0, 0, 0, 0}, std::nullopt},
          {0x21, {0, 1, 0, 0, 0}, std::nullopt},
          {0x39, {0, 1, 9, 0, 0}, std::nullopt},
          {0x49, {0, 1, 9, 9, 0}, std::nullopt},
          {0x09, {0, 1, 9, 9, 9}, std::nullopt},
          {0xF0, {0, 1, 9, 9, 9}, 1999},
          {0x10, {0, 1, 9, 9, 9}, std::nullopt},
          {0x22, {0, 2, 9, 9, 9}, std::nullopt},
          {0x30, {0, 2, 0, 9, 9}, std::nullopt},
          {0x40, {0, 2, 0, 0, 9}, std::nullopt},
          {0x00, {0, 2, 0, 0, 0}, std::nullopt},
          {0xF0, {0, 2, 0, 0, 0}, 2000}}},
        {"a digit above 9 reaches the last frame as it came",
         {{0x4C, {0, 0, 0, 12, 0}, std::nullopt}, {0xFF, {0, 0, 0, 12, 0}, 120}}},
        {"a digit left out keeps its value from the earlier frame",
         {{0x15, {5, 0, 0, 0, 0}, std::nullopt},
          {0x06, {5, 0, 0, 0, 6}, std::nullopt},
          {0xF0, {5, 0, 0, 0, 6}, 50006},
          {0x07, {5, 0, 0, 0, 7}, std::nullopt},
          {0xF0, {5, 0, 0, 0, 7}, 50007}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodes(c.rows);
    }
}

TEST(CounterDecoder, EveryEndOfFrameByteActsAlike) {
    // The counter is an int because a uint8_t could not pass 0xFF, and the loop would not end.
    for (int dataByte = 0xF0; dataByte <= 0xFF; ++dataByte) {
        SCOPED_TRACE(testing::Message() << "data byte 0x" << std::hex << dataByte);
        CounterDecoder decoder;
        decoder.decode(0x21);
        decoder.decode(0x05);
        EXPECT_EQ(decoder.decode(static_cast<std::uint8_t>(dataByte)), 1005);
        EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 1, 0, 0, 5}));
    }
}

TEST(CounterDecoder, TagsWithoutMeaningChangeNothing) {
    for (int dataByte = 0x50; dataByte <= 0xEF; ++dataByte) {
        SCOPED_TRACE(testing::Message() << "data byte 0x" << std::hex << dataByte);
        CounterDecoder decoder;
        // Two registers are made nonzero first, so that a tag clearing or overwriting them would
        // be noticed.
        decoder.decode(0x13);
        decoder.decode(0x2A);
        EXPECT_EQ(decoder.decode(static_cast<std::uint8_t>(dataByte)), std::nullopt);
        EXPECT_EQ(decoder.registers(), (DigitRegisters{3, 10, 0, 0, 0}));
    }
}

TEST(CounterDecoder, ResetZeroesTheRegisters) {
    CounterDecoder decoder;
    decoder.decode(0x19);
    decoder.decode(0x04);
    decoder.decode(0xF0);
    // A digit after the end of frame makes the registers {9, 7, 0, 0, 4} differ from the last
    // frame {9, 0, 0, 0, 4}, so the reset is seen to clear both.
    decoder.decode(0x27);
    decoder.reset();
    EXPECT_EQ(decoder.registers(), (DigitRegisters{0, 0, 0, 0, 0}));
    EXPECT_EQ(decoder.lastFrame(), (DigitRegisters{0, 0, 0, 0, 0}));
    EXPECT_EQ(decoder.decode(0xF0), 0);
}

} // namespace
} // namespace sensor
