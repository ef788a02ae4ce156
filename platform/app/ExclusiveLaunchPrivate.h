/* One running instance per user of an application, across processes. The claim is a lock on
   the file "<signature's last part>.lock" in the user settings directory: the process that
   takes it holds it until it ends, however it ends (the kernel lets go of the lock), so a
   claim left by a killed process is never in anyone's way. Beside the claim, a Unix socket in
   a directory only the user may write ($XDG_RUNTIME_DIR, else the settings directory) carries
   a launch message from another process of the same user to the holder's application; both
   ends check who the other is (SO_PEERCRED) before anything is read or sent. */
#ifndef _EXCLUSIVE_LAUNCH_PRIVATE_H
#define _EXCLUSIVE_LAUNCH_PRIVATE_H

#include <Messenger.h>
#include <OS.h>

#include <thread>

class BMessage;

namespace BPrivate {

// B_OK once this process holds the signature's claim (again B_OK if it already does);
// B_ALREADY_RUNNING while another process holds it; B_NOT_ALLOWED when the file at the claim's
// place is no regular file of this user's; another failure when the file cannot be opened.
// A claim whose socket cannot be made still keeps other processes out.
status_t ClaimExclusiveLaunch(const char* signature);

// Hands message (B_SILENT_RELAUNCH or B_ARGV_RECEIVED) to the application of the process that
// holds signature's claim, and waits until it has taken it: B_OK with *team that process.
// B_LAUNCH_FAILED_APP_NOT_FOUND when no process holds the claim; B_TIMED_OUT when the holder
// did not take the message within timeout (one still starting takes it once its application
// runs); B_NOT_ALLOWED when the other end is not this user's, or refused the message;
// B_UNSUPPORTED when the claim has no place for a socket.
status_t SendToExclusiveHolder(const char* signature, const BMessage& message,
	bigtime_t timeout, team_id* team);

// While it lives, takes the messages other processes send to this process's claim of the
// signature and sends each to target. The socket goes with it.
class LaunchListener {
public:
	// NULL when this process holds no claim of signature with a socket, or a listener for
	// it runs already.
	static LaunchListener* Start(const char* signature, const BMessenger& target);
	~LaunchListener();
	LaunchListener(const LaunchListener&) = delete;
	LaunchListener& operator=(const LaunchListener&) = delete;

private:
	LaunchListener(int socket, int wake[2], const BMessenger& target);
	void Run();
	void Serve(int peer);

	int fSocket;
	int fWake[2];
	BMessenger fTarget;
	std::thread fThread;
};

}  // namespace BPrivate

#endif
