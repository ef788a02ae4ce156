// Flattening and reading messages: the settings set the clock saves, and a large message.
#include <Message.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

BMessage settings_message()
{
	BMessage message;
	message.AddString("numColor", std::string(63, 'c').c_str());	// 64 bytes with the NUL
	message.AddBool("armytime", true);
	message.AddBool("ButtonOneShowsDate", false);
	// The edges of a BRect are inclusive, so this frame is 225 x 65 pixels: 324 - 100 + 1 by 164 -
	// 100 + 1.
	message.AddRect("Morphodrome", BRect(100, 100, 324, 164));
	return message;
}

BMessage hundred_fields()
{
	BMessage message('big ');
	// The longest name, "field 99", needs 9 bytes with its NUL, so none is cut and all hundred
	// stay distinct.
	char name[32];
	for (int i = 0; i < 100; i++) {
		snprintf(name, sizeof(name), "field %d", i);
		// The four types take turns, 25 fields of each: field 4 is an int32 again, field 7 a
		// rectangle from 0 to 7.
		switch (i % 4) {
			case 0: message.AddInt32(name, i); break;
			case 1: message.AddString(name, "a value of some length"); break;
			case 2: message.AddBool(name, i & 1); break;
			default: message.AddRect(name, BRect(0, 0, i, i)); break;
		}
	}
	return message;
}

void flatten(benchmark::State& state, const BMessage& message)
{
	std::vector<char> buffer(message.FlattenedSize());
	for (auto _ : state) {
		// The size is asked for again in each pass, so its cost is part of the time; the message
		// is const here, so the buffer still fits.
		message.Flatten(buffer.data(), message.FlattenedSize());
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(state.iterations() * buffer.size());
}

void unflatten(benchmark::State& state, const BMessage& message)
{
	std::vector<char> buffer(message.FlattenedSize());
	message.Flatten(buffer.data(), buffer.size());
	// One message takes all the passes, so from the second on each read also replaces the previous
	// contents.
	BMessage read;
	for (auto _ : state) {
		if (read.Unflatten(buffer.data(), buffer.size()) != B_OK)
			state.SkipWithError("Unflatten failed");
		benchmark::DoNotOptimize(read);
	}
	state.SetBytesProcessed(state.iterations() * buffer.size());
}

// The message is built as the argument, before the timed loop starts, and lives until the call
// returns.
void BM_SettingsFlatten(benchmark::State& state) { flatten(state, settings_message()); }
void BM_SettingsUnflatten(benchmark::State& state) { unflatten(state, settings_message()); }
void BM_HundredFieldsFlatten(benchmark::State& state) { flatten(state, hundred_fields()); }
void BM_HundredFieldsUnflatten(benchmark::State& state) { unflatten(state, hundred_fields()); }

// What saving and loading a set costs the store: size, flatten, read back into a new message.
void BM_SettingsRoundTrip(benchmark::State& state)
{
	BMessage message = settings_message();
	// Kept across passes: only the first resize allocates, as the size stays the same.
	std::vector<char> buffer;
	for (auto _ : state) {
		ssize_t size = message.FlattenedSize();
		buffer.resize(size);
		message.Flatten(buffer.data(), size);
		// Made anew in each pass, so its construction and destruction are timed too.
		BMessage read;
		if (read.Unflatten(buffer.data(), size) != B_OK)
			state.SkipWithError("Unflatten failed");
		benchmark::DoNotOptimize(read);
	}
}

BENCHMARK(BM_SettingsFlatten);
BENCHMARK(BM_SettingsUnflatten);
BENCHMARK(BM_SettingsRoundTrip);
BENCHMARK(BM_HundredFieldsFlatten);
BENCHMARK(BM_HundredFieldsUnflatten);

}	// namespace
