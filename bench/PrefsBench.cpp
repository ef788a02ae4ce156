// The application's settings cycle (load a set, read 3 values, set 3 values, save,
// dispose) against the same with QSettings in INI format, on one temporary directory, and
// the store's save and load alone. The store's benchmarks run with saves that wait for the disk
// (sync:1, the default) and without (sync:0, PREFS_SYNC=0). Run with
// --benchmark_repetitions=N to get medians of all in one table.
#include <libprefs.h>

#include <Errors.h>
#include <TypeConstants.h>

#include <QSettings>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// One temporary settings directory for the whole run, removed at exit.
const std::string&
settings_directory()
{
	static std::string directory = [] {
		std::string pattern
			= (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
		if (mkdtemp(pattern.data()) == NULL) {
			perror("mkdtemp");
			exit(1);
		}
		setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
		setenv("COMMON_SETTINGS_DIRECTORY", pattern.c_str(), 1);
		atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(settings_directory(), ignored);
		});
		return pattern;
	}();
	return directory;
}

// Registers the benchmark's application with saves that wait for the disk or not.
PrefApp*
init_store(benchmark::State& state)
{
	settings_directory();
	setenv("PREFS_SYNC", state.range(0) != 0 ? "1" : "0", 1);
	PrefApp* app = NULL;
	if (PREFInit("x-bench-Morphodrome", &app) != B_OK) {
		state.SkipWithError("PREFInit failed");
		return NULL;
	}
	return app;
}

void
BM_StoreCycle(benchmark::State& state)
{
	PrefApp* app = init_store(state);
	if (app == NULL)
		return;
	char color[64] = "Dark Olive Green";
	bool army = true;
	bool date = false;
	for (auto _ : state) {
		PrefSet* set = NULL;
		if (PREFLoadSet(app, "settings", true, &set) != B_OK) {
			state.SkipWithError("PREFLoadSet failed");
			break;
		}
		const void* data;
		ssize_t size;
		type_code type;
		PREFGetData(set, "numColor", &data, &size, &type);
		benchmark::DoNotOptimize(data);
		PREFGetData(set, "armytime", &data, &size, &type);
		benchmark::DoNotOptimize(data);
		PREFGetData(set, "ButtonOneShowsDate", &data, &size, &type);
		benchmark::DoNotOptimize(data);
		army = !army;
		PREFSetData(set, "numColor", color, sizeof(color), B_STRING_TYPE);
		PREFSetData(set, "armytime", &army, 1, B_BOOL_TYPE);
		PREFSetData(set, "ButtonOneShowsDate", &date, 1, B_BOOL_TYPE);
		if (PREFSaveSet(set) != B_OK) {
			state.SkipWithError("PREFSaveSet failed");
			break;
		}
		PREFDisposeSet(&set);
	}
	PREFShutdown(app);
}
BENCHMARK(BM_StoreCycle)->ArgName("sync")->Arg(1)->Arg(0);

// One value changed and the set saved, the set staying loaded.
void
BM_StoreSave(benchmark::State& state)
{
	PrefApp* app = init_store(state);
	if (app == NULL)
		return;
	PrefSet* set = NULL;
	if (PREFLoadSet(app, "settings", true, &set) != B_OK) {
		state.SkipWithError("PREFLoadSet failed");
		return;
	}
	bool army = true;
	for (auto _ : state) {
		army = !army;
		PREFSetData(set, "armytime", &army, 1, B_BOOL_TYPE);
		if (PREFSaveSet(set) != B_OK) {
			state.SkipWithError("PREFSaveSet failed");
			break;
		}
	}
	PREFShutdown(app);
}
BENCHMARK(BM_StoreSave)->ArgName("sync")->Arg(1)->Arg(0);

// A saved set of the application's three values loaded and given back: the file is read
// each time.
void
BM_StoreLoad(benchmark::State& state)
{
	PrefApp* app = init_store(state);
	if (app == NULL)
		return;
	PrefSet* set = NULL;
	char color[64] = "Dark Olive Green";
	bool flag = true;
	if (PREFLoadSet(app, "loaded", true, &set) != B_OK
		|| PREFSetData(set, "numColor", color, sizeof(color), B_STRING_TYPE) != B_OK
		|| PREFSetData(set, "armytime", &flag, 1, B_BOOL_TYPE) != B_OK
		|| PREFSetData(set, "ButtonOneShowsDate", &flag, 1, B_BOOL_TYPE) != B_OK
		|| PREFSaveSet(set) != B_OK || PREFDisposeSet(&set) != B_OK) {
		state.SkipWithError("the set cannot be made");
		return;
	}
	for (auto _ : state) {
		if (PREFLoadSet(app, "loaded", true, &set) != B_OK) {
			state.SkipWithError("PREFLoadSet failed");
			break;
		}
		PREFDisposeSet(&set);
	}
	PREFShutdown(app);
}
BENCHMARK(BM_StoreLoad)->ArgName("sync")->Arg(1);

// sync() writes through QSaveFile: a new file, fsync, rename.
void
BM_QSettingsCycle(benchmark::State& state)
{
	QString path = QString::fromStdString(settings_directory() + "/qsettings.ini");
	bool army = true;
	for (auto _ : state) {
		QSettings settings(path, QSettings::IniFormat);
		benchmark::DoNotOptimize(settings.value("numColor"));
		benchmark::DoNotOptimize(settings.value("armytime"));
		benchmark::DoNotOptimize(settings.value("ButtonOneShowsDate"));
		army = !army;
		settings.setValue("numColor", QString("Dark Olive Green"));
		settings.setValue("armytime", army);
		settings.setValue("ButtonOneShowsDate", false);
		settings.sync();
		if (settings.status() != QSettings::NoError) {
			state.SkipWithError("QSettings::sync failed");
			break;
		}
	}
}
BENCHMARK(BM_QSettingsCycle);

}	// namespace
