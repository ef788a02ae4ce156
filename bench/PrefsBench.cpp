// The application's settings cycle (load a set, read 3 values, set 3 values, save,
// dispose) against the same with QSettings in INI format, on one temporary directory.
// Run with --benchmark_repetitions=N to get medians of both in one table.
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

void
BM_StoreCycle(benchmark::State& state)
{
	settings_directory();
	PrefApp* app = NULL;
	if (PREFInit("x-bench-Morphodrome", &app) != B_OK) {
		state.SkipWithError("PREFInit failed");
		return;
	}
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
BENCHMARK(BM_StoreCycle);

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
