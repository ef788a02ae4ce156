/* The clock's program inside its image: what the executable runs once it has loaded the
   image (whose start-up has opened the settings by then). */
#ifndef CLOCK_MAIN_H
#define CLOCK_MAIN_H

// The name the executable looks the entry up by.
#define MORPHODROME_MAIN_SYMBOL "morphodrome_main"

// Judges the start-up, then runs the application until it quits: 0, or exit(1) when the
// settings cannot be opened or no display reached. The toolkit takes its options from argv.
extern "C" int morphodrome_main(int argc, char** argv);

#endif
