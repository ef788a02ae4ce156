// The leak checker's list for every fuzzer. The libraries under test are built without the
// sanitizers here, so the list the font engine carries in sanitizer builds is not in them.
// Only system libraries belong here: a leak of our own must still stop the fuzzer.
extern "C" const char* __lsan_default_suppressions()
{
	// FcInit loses a few hundred bytes of its own on every run.
	return "leak:libfontconfig.so\n";
}
