// On a developer machine the body decoders write their trouble into the
// shared-memory debug log.

#include <gtest/gtest.h>

#include <string>

#include "body_fixtures.h"
#include "engine/http/content_decoding.h"
#include "support/developer_machine.h"

namespace {

TEST(DeveloperLogDecoding, GzipBodyCutShortLeavesItsLine) {
    bvtest::TDeveloperMachine machine;
    ASSERT_TRUE(DevMachine());
    // The header and a few bytes of the data, without the trailer.
    std::string body = bvtest::Gzip(bvtest::SampleHtml(2000)).substr(0, 14);
    const std::string sent = body;
    DecodeContentBody("gzip", body, "http://127.0.0.1/page.htm");
    EXPECT_EQ(body, sent);
    EXPECT_EQ(machine.BufferText(), "12:00:00 [" + bvtest::TDeveloperMachine::Program() +
                                        "] GUnzip: body too short for its header or trailer\r\n");
}

}  // namespace
