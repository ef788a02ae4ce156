// The system fonts are found once, by whichever thread uses one first; every thread then
// sees the same names.
#include <Font.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Names {
	std::string plain, bold, boldStyle, fixed;
};

Names names_now()
{
	BFont copy(*be_bold_font);
	return Names{BFont().Family(), copy.Family(), copy.Style(), be_fixed_font->Family()};
}

}  // namespace

TEST(FontTest, SystemFontsAreFoundOnceWhicheverThreadAsksFirst)
{
	// This process has used no font yet: threads use them all at once, by copies, by their
	// names and by the default font.
	std::vector<Names> seen(6);
	std::vector<std::thread> threads;
	for (size_t i = 0; i < seen.size(); i++)
		threads.emplace_back([&seen, i] { seen[i] = names_now(); });
	for (std::thread& thread : threads)
		thread.join();
	for (const Names& names : seen) {
		EXPECT_FALSE(names.plain.empty());
		EXPECT_EQ(names.plain, seen[0].plain);
		EXPECT_EQ(names.bold, seen[0].bold);
		EXPECT_EQ(names.fixed, seen[0].fixed);
		EXPECT_NE(names.boldStyle.find("Bold"), std::string::npos) << names.boldStyle;
	}
	// A copy compares equal to the system font it came from.
	BFont copy(*be_plain_font);
	EXPECT_TRUE(copy == *be_plain_font);
	BFont assigned("x", "y", 3);
	assigned = *be_fixed_font;
	EXPECT_STREQ(assigned.Family(), be_fixed_font->Family());
	EXPECT_EQ(assigned.Size(), be_fixed_font->Size());
}
