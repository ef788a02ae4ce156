// Add-on images over the dynamic loader.
#include <image.h>

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <link.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// A loaded add-on: the loader's handle, for symbol lookup and closing, and its load base, by which
// it is recognised among the objects the loader reports.
struct AddOn {
	void* handle;
	uintptr_t base;
};

// The lock guards all the fields. Both maps draw ids from one counter, so an add-on never shares
// an id with another image.
struct ImageTable {
	std::mutex lock;
	std::map<image_id, AddOn> addOns;
	// Ids given to the other images of the process as the walk meets them.
	std::map<std::pair<uintptr_t, std::string>, image_id> others;
	image_id next = 1;
};

ImageTable& table()
{
	// Never deleted, so the table can still be used while static destructors run at exit.
	static ImageTable* sTable = new ImageTable;
	return *sTable;
}

image_id next_id(ImageTable& t)
{
	// Table lock held. Ids are not reused: after INT32_MAX is handed out, next becomes -1 and
	// every later call fails.
	if (t.next <= 0)
		return B_NO_MEMORY;
	image_id id = t.next;
	t.next = t.next == INT32_MAX ? -1 : t.next + 1;
	return id;
}

struct LoadedObject {
	std::string name;
	uintptr_t base;
	void* text;
	void* data;
	bool first;
};

// Copies what is needed out of the loader's data, which is only lent for the call. Returning 0
// makes the walk go on. The main program is reported first, hence the empty list test.
int collect(struct dl_phdr_info* info, size_t, void* context)
{
	auto* objects = static_cast<std::vector<LoadedObject>*>(context);
	LoadedObject object{info->dlpi_name != nullptr ? info->dlpi_name : "",
		(uintptr_t)info->dlpi_addr, nullptr, nullptr, objects->empty()};
	for (int i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr)& header = info->dlpi_phdr[i];
		if (header.p_type != PT_LOAD)
			continue;
		void* start = (void*)(info->dlpi_addr + header.p_vaddr);
		// Keeps the first executable segment as text and the first writable one as data; read-only
		// segments match neither.
		if ((header.p_flags & PF_X) != 0 && object.text == nullptr)
			object.text = start;
		else if ((header.p_flags & PF_W) != 0 && object.data == nullptr)
			object.data = start;
	}
	objects->push_back(std::move(object));
	return 0;
}

std::string executable_path()
{
	char buffer[PATH_MAX];
	// readlink does not terminate the string, so one byte is left for the zero.
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0)
		return "";
	buffer[length] = '\0';
	return buffer;
}

// l_addr is the same load offset that dl_iterate_phdr gives as dlpi_addr, so the two can be
// compared.
uintptr_t base_of(void* handle)
{
	struct link_map* map = nullptr;
	if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
		return 0;
	return (uintptr_t)map->l_addr;
}

// The first add-on id loaded at that base, if any. Table lock held.
image_id add_on_at(ImageTable& t, uintptr_t base)
{
	for (auto& entry : t.addOns) {
		if (entry.second.base == base)
			return entry.first;
	}
	return -1;
}

}  // namespace

image_id load_add_on(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	// Only a path can be checked beforehand; a bare name is searched for by the loader.
	if (strchr(path, '/') != nullptr) {
		struct stat st;
		if (stat(path, &st) != 0)
			return status_from_errno(errno);
		if (S_ISDIR(st.st_mode))
			return B_IS_A_DIRECTORY;
	}
	// RTLD_NOW makes unresolved functions fail here rather than at their first call. The add-on's
	// constructors run inside dlopen, so the table lock is not held yet: one calling back into
	// these functions would deadlock.
	void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		// A path that exists but does not load is not an image for us; a bare name the
		// loader cannot find is simply not there.
		return strchr(path, '/') != nullptr ? (status_t)B_NOT_AN_EXECUTABLE
			: (status_t)B_ENTRY_NOT_FOUND;
	}

	ImageTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	image_id id = next_id(t);
	if (id < 0) {
		dlclose(handle);
		return id;
	}
	// Loading the same file twice gives two ids with the same handle; the loader counts the opens,
	// and each id closes one.
	t.addOns.emplace(id, AddOn{handle, base_of(handle)});
	return id;
}

status_t unload_add_on(image_id image)
{
	void* handle;
	{
		ImageTable& t = table();
		std::lock_guard<std::mutex> lock(t.lock);
		auto it = t.addOns.find(image);
		if (it == t.addOns.end())
			return B_BAD_IMAGE_ID;
		handle = it->second.handle;
		// The id goes before the handle is closed, so a second unload gets B_BAD_IMAGE_ID. The
		// lock is released before dlclose, which may run the add-on's destructors.
		t.addOns.erase(it);
	}
	return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
	if (name == nullptr || location == nullptr)
		return B_BAD_VALUE;
	if (symbolType != B_SYMBOL_TYPE_TEXT && symbolType != B_SYMBOL_TYPE_DATA
		&& symbolType != B_SYMBOL_TYPE_ANY)
		return B_BAD_VALUE;
	AddOn addOn;
	{
		ImageTable& t = table();
		std::lock_guard<std::mutex> lock(t.lock);
		auto it = t.addOns.find(image);
		if (it == t.addOns.end())
			return B_BAD_IMAGE_ID;
		addOn = it->second;
	}

	// Clears any older error: a symbol's value may be null, so only an error set by this dlsym
	// means it is missing.
	dlerror();
	void* address = dlsym(addOn.handle, name);
	if (address == nullptr && dlerror() != nullptr)
		return B_MISSING_SYMBOL;

	// dlsym also searches the image's dependencies; only the image's own symbols count,
	// and only of the kind asked for.
	Dl_info where;
	const ElfW(Sym)* symbol = nullptr;
	// When the loader cannot place the address, the symbol is accepted unchecked.
	if (dladdr1(address, &where, (void**)&symbol, RTLD_DL_SYMENT) != 0) {
		struct link_map* owner = nullptr;
		if (dladdr1(address, &where, (void**)&owner, RTLD_DL_LINKMAP) != 0 && owner != nullptr
			&& (uintptr_t)owner->l_addr != addOn.base)
			return B_MISSING_SYMBOL;
		if (symbol != nullptr && symbolType != B_SYMBOL_TYPE_ANY) {
			// The type is the low four bits of st_info: 0x12 gives 2, STT_FUNC, which counts as
			// text.
			int kind = ELF64_ST_TYPE(symbol->st_info);
			bool text = kind == STT_FUNC || kind == STT_GNU_IFUNC;
			bool data = kind == STT_OBJECT || kind == STT_COMMON || kind == STT_TLS;
			if ((symbolType == B_SYMBOL_TYPE_TEXT && !text)
				|| (symbolType == B_SYMBOL_TYPE_DATA && !data))
				return B_MISSING_SYMBOL;
		}
	}
	*location = address;
	return B_OK;
}

status_t get_next_image_info(team_id team, int32* cookie, image_info* info)
{
	if (cookie == nullptr || info == nullptr || *cookie < 0)
		return B_BAD_VALUE;
	if (team != 0 && team != getpid())
		return B_BAD_TEAM_ID;

	std::vector<LoadedObject> objects;
	// The walk ends before the table lock is taken, so the loader's own lock is not held together
	// with it here.
	dl_iterate_phdr(collect, &objects);

	ImageTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	int32 index = 0;
	for (LoadedObject& object : objects) {
		image_type type;
		std::string name = object.name;
		if (object.first) {
			type = B_APP_IMAGE;
			name = executable_path();
		} else if (name.empty()) {
			// Left out without being counted, so it uses up no cookie position.
			continue;
		} else if (name.compare(0, 10, "linux-vdso") == 0
			|| name.compare(0, 10, "linux-gate") == 0) {
			type = B_SYSTEM_IMAGE;
		} else {
			type = add_on_at(t, object.base) > 0 ? B_ADD_ON_IMAGE : B_LIBRARY_IMAGE;
		}
		// The cookie is a position in the list, not an id. With *cookie 2, two images are passed
		// over, the third gets sequence 2 and the cookie becomes 3. Loading or unloading between
		// calls can shift positions.
		if (index++ < *cookie)
			continue;

		// An add-on loaded more than once is listed once, under its lowest id.
		image_id id = type == B_ADD_ON_IMAGE ? add_on_at(t, object.base) : -1;
		if (id < 0) {
			// Base and name together identify the image, so later walks find the id given on the
			// first.
			auto key = std::make_pair(object.base, name);
			auto it = t.others.find(key);
			if (it == t.others.end()) {
				id = next_id(t);
				if (id < 0)
					return id;
				t.others.emplace(key, id);
			} else {
				id = it->second;
			}
		}
		info->id = id;
		info->type = type;
		info->sequence = index - 1;
		info->init_order = index - 1;
		info->text = object.text;
		info->data = object.data;
		snprintf(info->name, sizeof(info->name), "%s", name.c_str());
		*cookie = index;
		return B_OK;
	}
	// The end of the list, as the platform reports it.
	return B_ERROR;
}
