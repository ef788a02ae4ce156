#include "ExclusiveLaunchPrivate.h"

#include <AppDefs.h>
#include <Errors.h>
#include <FindDirectory.h>
#include <Message.h>
#include <NodeLock.h>
#include <Path.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// A launch message is a few fields; anything larger is no launch message.
constexpr int32 kMaxMessageSize = 64 * 1024;
// How long the holder waits for a message that has begun to arrive.
constexpr bigtime_t kReadTimeout = 2000000;
// How often a sender looks again for a holder that is not listening yet.
constexpr bigtime_t kRetryPeriod = 50000;

const char kTaken = 'y';
const char kRefused = 'n';

struct Claim {
	std::string leaf;
	int lockFile = -1;
	int listening = -1;
	std::string socketPath;
	dev_t socketDevice = 0;
	ino_t socketNode = 0;
	bool listened = false;

	// Only the socket this process made: a later holder's has another node.
	void RemoveSocket()
	{
		struct stat st;
		if (!socketPath.empty() && lstat(socketPath.c_str(), &st) == 0
			&& st.st_dev == socketDevice && st.st_ino == socketNode)
			unlink(socketPath.c_str());
		socketPath.clear();
	}

	~Claim()
	{
		// A listener that still runs at exit (the toolkit may end the process from inside
		// the loop) keeps polling its socket until the process has gone.
		if (listening >= 0 && !listened)
			close(listening);
		RemoveSocket();
		// The lock goes when the process ends: closing it earlier would let a second
		// instance in while this one still saves its settings.
	}
};

std::mutex sClaimLock;
Claim sClaim;

// The file name the signature's claim takes: its last part, in lower case (signatures are
// compared without case), with anything but letters, digits and ".-_+" as '_'.
std::string leaf_name(const char* signature)
{
	if (signature == NULL)
		return std::string();
	const char* slash = strrchr(signature, '/');
	std::string leaf = slash != NULL ? slash + 1 : signature;
	for (char& c : leaf) {
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
		else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || strchr(".-_+", c)))
			c = '_';
	}
	if (leaf.empty() || leaf[0] == '.' || leaf.size() > 128)
		return std::string();
	return leaf;
}

status_t settings_directory(bool create, std::string* directory)
{
	BPath path;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &path, create);
	if (status == B_OK)
		*directory = path.Path();
	return status;
}

// A directory where only this user can make or remove entries.
bool private_directory(const char* path)
{
	struct stat st;
	return path != NULL && path[0] == '/' && lstat(path, &st) == 0 && S_ISDIR(st.st_mode)
		&& st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A lock file of this user's, opened without following a link or waiting on a FIFO.
int open_lock(const std::string& path, bool create, status_t* status)
{
	int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_RDWR | O_CREAT : O_RDONLY);
	int fd = open(path.c_str(), flags, 0600);
	if (fd < 0) {
		*status = status_from_errno(errno);
		return -1;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
		close(fd);
		*status = B_NOT_ALLOWED;
		return -1;
	}
	*status = B_OK;
	return fd;
}

// Where the holder of the lock file fd listens; empty when there is no such place. The
// name follows the lock file itself, so that claims in other settings directories (other
// homes, a test's own) never meet.
std::string socket_path(const std::string& settings, const std::string& leaf, int lockFile)
{
	struct stat st;
	if (fstat(lockFile, &st) != 0)
		return std::string();
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	std::string directory;
	if (private_directory(runtime))
		directory = runtime;
	else if (private_directory(settings.c_str()))
		directory = settings;
	else
		return std::string();
	char name[64];
	snprintf(name, sizeof(name), "-%llx-%llx.socket", (unsigned long long)st.st_dev,
		(unsigned long long)st.st_ino);
	std::string path = directory + "/" + leaf + name;
	if (path.size() >= sizeof(sockaddr_un::sun_path))
		return std::string();
	return path;
}

sockaddr_un socket_address(const std::string& path)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	return address;
}

// The holder's socket, bound and listening; -1 without one. A socket left at the place by a
// holder that was killed is taken away first: only the lock's holder makes one there.
int listen_at(Claim* claim)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_un address = socket_address(claim->socketPath);
	unlink(claim->socketPath.c_str());
	struct stat st;
	if (bind(fd, (const sockaddr*)&address, sizeof(address)) != 0
		|| chmod(claim->socketPath.c_str(), 0600) != 0 || listen(fd, 8) != 0
		|| lstat(claim->socketPath.c_str(), &st) != 0) {
		close(fd);
		return -1;
	}
	claim->socketDevice = st.st_dev;
	claim->socketNode = st.st_ino;
	return fd;
}

bool peer_is_this_user(int fd, pid_t* pid)
{
	struct ucred credentials;
	socklen_t size = sizeof(credentials);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
		|| size != sizeof(credentials) || credentials.uid != geteuid())
		return false;
	if (pid != NULL)
		*pid = credentials.pid;
	return true;
}

// Until deadline: false when the bytes do not all come.
bool read_fully(int fd, void* buffer, size_t size, bigtime_t deadline)
{
	char* at = static_cast<char*>(buffer);
	while (size > 0) {
		bigtime_t left = deadline - system_time();
		if (left <= 0)
			return false;
		pollfd wait = {fd, POLLIN, 0};
		int ready = poll(&wait, 1, (int)((left + 999) / 1000));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			return false;
		ssize_t got = recv(fd, at, size, 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return false;
		at += got;
		size -= (size_t)got;
	}
	return true;
}

bool write_fully(int fd, const void* buffer, size_t size)
{
	const char* at = static_cast<const char*>(buffer);
	while (size > 0) {
		// A reader that went must not end this process with SIGPIPE.
		ssize_t sent = send(fd, at, size, MSG_NOSIGNAL);
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent <= 0)
			return false;
		at += sent;
		size -= (size_t)sent;
	}
	return true;
}

// One attempt: B_BUSY when nobody listens there now, or the holder went before answering.
status_t send_once(const std::string& path, const std::vector<char>& request,
	bigtime_t deadline, team_id* team)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return status_from_errno(errno);
	sockaddr_un address = socket_address(path);
	if (connect(fd, (const sockaddr*)&address, sizeof(address)) != 0) {
		close(fd);
		return B_BUSY;
	}
	status_t status;
	pid_t pid;
	char answer = 0;
	if (!peer_is_this_user(fd, &pid))
		status = B_NOT_ALLOWED;
	else if (!write_fully(fd, request.data(), request.size()))
		status = B_BUSY;
	else if (!read_fully(fd, &answer, 1, deadline))
		status = system_time() >= deadline ? B_TIMED_OUT : B_BUSY;
	else
		status = answer == kTaken ? B_OK : B_NOT_ALLOWED;
	close(fd);
	if (status == B_OK && team != NULL)
		*team = pid;
	return status;
}

}  // namespace

status_t ClaimExclusiveLaunch(const char* signature)
{
	std::string leaf = leaf_name(signature);
	if (leaf.empty())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(sClaimLock);
	if (sClaim.lockFile >= 0)
		return sClaim.leaf == leaf ? B_OK : B_NOT_ALLOWED;
	std::string settings;
	status_t status = settings_directory(true, &settings);
	if (status != B_OK)
		return status;
	int fd = open_lock(settings + "/" + leaf + ".lock", true, &status);
	if (fd < 0)
		return status;
	status = _klock_node_(fd);
	if (status != B_OK) {
		close(fd);
		return status == B_BUSY ? B_ALREADY_RUNNING : status;
	}
	sClaim.leaf = leaf;
	sClaim.lockFile = fd;
	sClaim.socketPath = socket_path(settings, leaf, fd);
	if (!sClaim.socketPath.empty()) {
		sClaim.listening = listen_at(&sClaim);
		if (sClaim.listening < 0)
			sClaim.socketPath.clear();
	}
	return B_OK;
}

status_t SendToExclusiveHolder(const char* signature, const BMessage& message,
	bigtime_t timeout, team_id* team)
{
	std::string leaf = leaf_name(signature);
	if (leaf.empty())
		return B_BAD_VALUE;
	if (message.what != B_SILENT_RELAUNCH && message.what != B_ARGV_RECEIVED)
		return B_BAD_VALUE;
	// Nobody can hold a claim in a settings directory that is not there.
	std::string settings;
	status_t status = settings_directory(false, &settings);
	if (status != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	ssize_t size = message.FlattenedSize();
	if (size <= 0 || size > kMaxMessageSize)
		return B_BAD_VALUE;
	std::vector<char> request(sizeof(int32) + (size_t)size);
	int32 length = (int32)size;
	memcpy(request.data(), &length, sizeof(length));
	status = message.Flatten(request.data() + sizeof(length), size);
	if (status != B_OK)
		return status;

	bigtime_t deadline = system_time() + timeout;
	for (;;) {
		int fd = open_lock(settings + "/" + leaf + ".lock", false, &status);
		if (fd < 0)
			return status == B_ENTRY_NOT_FOUND ? B_LAUNCH_FAILED_APP_NOT_FOUND : status;
		// A lock that can be had is held by nobody.
		if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
			close(fd);
			return B_LAUNCH_FAILED_APP_NOT_FOUND;
		}
		std::string path = socket_path(settings, leaf, fd);
		close(fd);
		if (path.empty())
			return B_UNSUPPORTED;
		status = send_once(path, request, deadline, team);
		if (status != B_BUSY)
			return status;
		if (system_time() >= deadline)
			return B_TIMED_OUT;
		snooze(kRetryPeriod);
	}
}

LaunchListener* LaunchListener::Start(const char* signature, const BMessenger& target)
{
	std::string leaf = leaf_name(signature);
	std::lock_guard<std::mutex> guard(sClaimLock);
	if (leaf.empty() || sClaim.leaf != leaf || sClaim.listening < 0 || sClaim.listened)
		return NULL;
	int wake[2];
	if (pipe2(wake, O_CLOEXEC) != 0)
		return NULL;
	sClaim.listened = true;
	return new LaunchListener(sClaim.listening, wake, target);
}

LaunchListener::LaunchListener(int socket, int wake[2], const BMessenger& target)
	: fSocket(socket), fWake{wake[0], wake[1]}, fTarget(target)
{
	fThread = std::thread(&LaunchListener::Run, this);
	pthread_setname_np(fThread.native_handle(), "launch listener");
}

LaunchListener::~LaunchListener()
{
	char stop = 0;
	while (write(fWake[1], &stop, 1) < 0 && errno == EINTR) {
	}
	fThread.join();
	close(fWake[0]);
	close(fWake[1]);
	// Another process that asks from now on waits for this one to end, then claims itself.
	std::lock_guard<std::mutex> guard(sClaimLock);
	close(sClaim.listening);
	sClaim.listening = -1;
	sClaim.RemoveSocket();
}

void LaunchListener::Run()
{
	for (;;) {
		pollfd fds[2] = {{fSocket, POLLIN, 0}, {fWake[0], POLLIN, 0}};
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
			return;
		if ((fds[0].revents & POLLIN) == 0)
			continue;
		int peer = accept4(fSocket, NULL, NULL, SOCK_CLOEXEC);
		if (peer < 0)
			continue;
		Serve(peer);
		close(peer);
	}
}

void LaunchListener::Serve(int peer)
{
	if (!peer_is_this_user(peer, NULL))
		return;
	bigtime_t deadline = system_time() + kReadTimeout;
	int32 size;
	if (!read_fully(peer, &size, sizeof(size), deadline) || size <= 0 || size > kMaxMessageSize)
		return;
	std::vector<char> bytes((size_t)size);
	BMessage message;
	if (!read_fully(peer, bytes.data(), bytes.size(), deadline)
		|| message.Unflatten(bytes.data(), size) != B_OK)
		return;
	bool launch = message.what == B_SILENT_RELAUNCH || message.what == B_ARGV_RECEIVED;
	char answer = launch && fTarget.SendMessage(&message) == B_OK ? kTaken : kRefused;
	write_fully(peer, &answer, 1);
}

}  // namespace BPrivate
