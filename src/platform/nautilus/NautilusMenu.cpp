#include "platform/nautilus/NautilusMenu.h"

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
// Its module entry points are declared without C linkage; GLib and GIO come first above, so
// only the extension's own declarations fall inside the braces.
extern "C" {
#include <nautilus-extension.h>
}

#include <memory>

namespace pdv {
namespace {

FileMenuHandler& Handler() {
    static FileMenuHandler handler;
    return handler;
}

struct PdvMenuProvider {
    GObject parent;
};
struct PdvMenuProviderClass {
    GObjectClass parent;
};

GType providerType = 0;

using FileNames = std::vector<std::string>;

void FreeFileNames(gpointer data) {
    delete static_cast<FileNames*>(data);
}

void ReapChild(GPid pid, gint, gpointer) {
    g_spawn_close_pid(pid);
}

// Nothing may escape into the file manager's C frames: a failure there shows nothing.
template <class Call, class Result>
Result Guarded(Call call, Result onFailure) {
    try {
        return call();
    } catch (...) {
        return onFailure;
    }
}

void OnActivate(NautilusMenuItem* item, gpointer) {
    const auto* files =
        static_cast<const FileNames*>(g_object_get_data(G_OBJECT(item), "pdv-files"));
    if (!files || !Handler().Activate) return;
    const int pid = Guarded([files] { return Handler().Activate(*files); }, -1);
    // The file manager runs the GLib main loop: the child is reaped there, never left a zombie.
    if (pid > 0) g_child_watch_add(pid, ReapChild, nullptr);
}

// Only local files count: the program opens file names, not other locations.
FileNames LocalFiles(GList* files) {
    FileNames names;
    for (GList* l = files; l; l = l->next) {
        if (!NAUTILUS_IS_FILE_INFO(l->data)) continue;
        gchar* uri = nautilus_file_info_get_uri(NAUTILUS_FILE_INFO(l->data));
        gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
        if (path) names.emplace_back(path);
        g_free(path);
        g_free(uri);
    }
    return names;
}

GList* FileItems(GList* files) {
    FileMenuHandler& handler = Handler();
    auto names = std::make_unique<FileNames>(LocalFiles(files));
    if (!handler.Offers || !handler.Item || !handler.Offers(*names, g_list_length(files)))
        return nullptr;
    const FileMenuItem entry = handler.Item();
    NautilusMenuItem* item = nautilus_menu_item_new(entry.Name.c_str(), entry.Label.c_str(),
                                                    entry.Tip.c_str(), "printer");
    g_object_set_data_full(G_OBJECT(item), "pdv-files", names.release(), FreeFileNames);
    g_signal_connect(item, "activate", G_CALLBACK(OnActivate), nullptr);
    return g_list_append(nullptr, item);
}

GList* GetFileItems(NautilusMenuProvider*, GList* files) {
    return Guarded([files] { return FileItems(files); }, static_cast<GList*>(nullptr));
}

GList* GetBackgroundItems(NautilusMenuProvider*, NautilusFileInfo*) {
    return nullptr;
}

void InitMenuProvider(gpointer iface, gpointer) {
    auto* provider = static_cast<NautilusMenuProviderInterface*>(iface);
    provider->get_file_items = GetFileItems;
    provider->get_background_items = GetBackgroundItems;
}

void RegisterProviderType(GTypeModule* module) {
    static const GTypeInfo info = {
        sizeof(PdvMenuProviderClass), nullptr, nullptr, nullptr, nullptr, nullptr,
        sizeof(PdvMenuProvider),      0,       nullptr, nullptr};
    providerType =
        g_type_module_register_type(module, G_TYPE_OBJECT, "PdvMenuProvider", &info, GTypeFlags(0));
    static const GInterfaceInfo menu = {InitMenuProvider, nullptr, nullptr};
    g_type_module_add_interface(module, providerType, NAUTILUS_TYPE_MENU_PROVIDER, &menu);
}

}  // namespace

void SetFileMenuHandler(FileMenuHandler handler) {
    Handler() = std::move(handler);
}

}  // namespace pdv

// The entry points the file manager looks up by name.
extern "C" {

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module) {
    const pdv::FileMenuHandler& handler = pdv::Handler();
    // A load that fails leaves no type: the file manager then has nothing of ours to call.
    if (module && handler.Load && pdv::Guarded([&handler] { return handler.Load(); }, false))
        pdv::RegisterProviderType(module);
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* num_types) {
    static GType list[1];
    list[0] = pdv::providerType;
    *types = list;
    *num_types = pdv::providerType ? 1 : 0;
}
}
