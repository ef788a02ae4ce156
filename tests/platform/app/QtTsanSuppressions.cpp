// Linked into the tests that run Qt widgets. Under the thread sanitizer, Qt (not built with
// it) hands image conversions to its own worker pool and waits for them with futexes that
// the sanitizer cannot see, so the pool's copies look unordered against everything that
// later touches those pixels. Only the C library calls that Qt's image code makes itself
// are left unchecked; our code and its locks stay fully checked.
#if defined(__SANITIZE_THREAD__)
#define QT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QT_TSAN 1
#endif
#endif

#if defined(QT_TSAN)
extern "C" const char* __tsan_default_suppressions()
{
	return "called_from_lib:libQt6Gui.so.6\n"
		"called_from_lib:libQt6Core.so.6\n";
}
#endif
