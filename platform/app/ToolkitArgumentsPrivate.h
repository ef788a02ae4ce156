/* The command line the application gives the toolkit. */
#ifndef _TOOLKIT_ARGUMENTS_PRIVATE_H
#define _TOOLKIT_ARGUMENTS_PRIVATE_H

namespace BPrivate {

// The command line for QApplication, which keeps both: the program's name and the toolkit
// options BApplication::SetToolkitArguments was given.
void ToolkitCommandLine(int** argc, char*** argv);

}

#endif
