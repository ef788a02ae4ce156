// Numbers in what the kit prints read alike in every locale: under one whose decimal point is
// a comma, the frame line, the point and a message's numbers still read as in the C locale.
#include "DecimalTextPrivate.h"

#include <CommaLocale.h>
#include <Message.h>
#include <Rect.h>
#include <ScopedVariables.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <string>
#include <unistd.h>

namespace {

// What printf writes in the C locale.
std::string
c_printf(double value, int decimals)
{
	// uselocale switches the calling thread alone, so the locale set for the whole process stays
	// as it is.
	locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
	locale_t previous = uselocale(c);
	char text[512];
	snprintf(text, sizeof(text), "%.*f", decimals, value);
	// The thread must leave this locale before it is freed, since freeing one in use is undefined.
	uselocale(previous);
	freelocale(c);
	return text;
}

// Builds a comma locale in a temporary directory and runs each test under it. TearDown also runs
// when SetUp fails halfway, so it must cope with an empty fRoot and a null fPath.
class CommaLocaleTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern
			= (std::filesystem::temp_directory_path() / "morphodrome-locale-XXXXXX").string();
		// mkdtemp writes the real name over the X's in place, so pattern is the directory's path
		// from here on.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
		std::string path = make_comma_locale(fRoot);
		ASSERT_FALSE(path.empty()) << "localedef could not make " << kCommaLocale;
		// LOCPATH must be set before setlocale, which searches it for the locale.
		fPath = std::make_unique<ScopedVariables>("LOCPATH", path.c_str());
		// As the toolkit does at its start, from the user's environment.
		ASSERT_NE(setlocale(LC_ALL, kCommaLocale), nullptr);
		// Without this check a locale that prints "50.0" would let the test pass without proving
		// anything.
		char check[16];
		snprintf(check, sizeof(check), "%.1f", 50.0);
		ASSERT_STREQ(check, "50,0") << "the locale's decimal point is not a comma";
	}

	void TearDown() override
	{
		setlocale(LC_ALL, "C");
		fPath.reset();
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string fRoot;
	std::unique_ptr<ScopedVariables> fPath;
};

}  // namespace

TEST(DecimalTextTest, WritesWhatPrintfWritesInTheCLocale)
{
	const double inf = std::numeric_limits<double>::infinity();
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		double value;
		int decimals;
	} cases[] = {
		{50, 1}, {274.5, 1}, {-12.25, 1}, {0.05, 1}, {0.25, 1}, {2.5, 0}, {3.5, 0},
		{-0.0, 1}, {1.0 / 3, 8}, {123456789.0, 4}, {1e20, 1}, {-1e-9, 4}, {16777217.0f, 1},
		{inf, 1}, {-inf, 1}, {nan, 1}, {-nan, 4},
	};
	// Ties and signs are the delicate cases: 0.25 with one decimal gives "0.2", 2.5 and 3.5 with
	// none give "2" and "4", and -1e-9 with four keeps its sign as "-0.0000".
	for (const auto& c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(BPrivate::DecimalText(c.value, c.decimals), c_printf(c.value, c.decimals));
	}
}

TEST_F(CommaLocaleTest, TheKitPrintsNumbersAsInTheCLocale)
{
	testing::internal::CaptureStdout();
	BRect(50, 50, 274.5, -114).PrintToStream();
	BPoint(3, -4).PrintToStream();
	BMessage message('nums');
	message.AddFloat("float", 1.5f);
	message.AddDouble("double", 0.125);
	message.AddPoint("point", BPoint(2.5, 7));
	message.AddRect("frame", BRect(1, 2, 3.5, 4));
	message.PrintToStream();
	std::string out = testing::internal::GetCapturedStdout();
	for (const char* expected : {"BRect(l:50.0, t:50.0, r:274.5, b:-114.0)\n",
			"BPoint(x:3, y:-4)\n", "float = float(1.5000)\n", "double = double(0.12500000)\n",
			"point = BPoint(x:2.5, y:7.0)\n", "frame = BRect(l:1.0, t:2.0, r:3.5, b:4.0)\n"})
		EXPECT_NE(out.find(expected), std::string::npos) << expected << " in\n" << out;
	// Commas between members are followed by a space, a decimal comma by a digit, so "274,5" would
	// fail here.
	for (size_t comma = out.find(','); comma != std::string::npos; comma = out.find(',', comma + 1))
		EXPECT_EQ(out[comma + 1], ' ') << "a decimal comma in\n" << out;
}
