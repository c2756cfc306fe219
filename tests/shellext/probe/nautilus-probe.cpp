// Loads a GNOME file-manager extension library as the file manager does and reports what its
// menu offers, for the tests: its module entry points are called, each provider it lists is
// made, and its items are asked for files made here.
//
//   nautilus-probe LIBRARY [--activate] URI...
//
// Prints "types N", then for each provider "items N" and one line per item:
// "item<TAB>name<TAB>label<TAB>tip". With --activate the first item is chosen; the probe then
// runs the main loop until the library has reaped what it started ("reaped"), at most ten
// seconds ("not reaped"), and says when the library made the process ignore its children's
// ends ("SIGCHLD ignored"), which would break the file manager's own waits for its children.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib-object.h>
extern "C" {
#include <nautilus-extension.h>
}

namespace {

// A file as the file manager describes it to extensions: here only its address.
struct ProbeFileInfo {
    GObject parent;
    char* uri;
};
struct ProbeFileInfoClass {
    GObjectClass parent;
};

GType probe_file_info_get_type();

char* GetUri(NautilusFileInfo* info) {
    return g_strdup(reinterpret_cast<ProbeFileInfo*>(info)->uri);
}
gboolean IsGone(NautilusFileInfo*) {
    return FALSE;
}
char* GetName(NautilusFileInfo* info) {
    return g_path_get_basename(reinterpret_cast<ProbeFileInfo*>(info)->uri);
}
char* GetScheme(NautilusFileInfo* info) {
    return g_uri_parse_scheme(reinterpret_cast<ProbeFileInfo*>(info)->uri);
}

void Finalize(GObject* object) {
    g_free(reinterpret_cast<ProbeFileInfo*>(object)->uri);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

GType probe_file_info_get_type() {
    static GType type = 0;
    if (type) return type;
    static const GTypeInfo info = {
        sizeof(ProbeFileInfoClass),
        nullptr,
        nullptr,
        [](gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = Finalize; },
        nullptr,
        nullptr,
        sizeof(ProbeFileInfo),
        0,
        nullptr,
        nullptr};
    type = g_type_register_static(G_TYPE_OBJECT, "ProbeFileInfo", &info, GTypeFlags(0));
    static const GInterfaceInfo fileInfo = {[](gpointer iface, gpointer) {
                                                auto* i =
                                                    static_cast<NautilusFileInfoInterface*>(iface);
                                                i->get_uri = GetUri;
                                                i->is_gone = IsGone;
                                                i->get_name = GetName;
                                                i->get_uri_scheme = GetScheme;
                                            },
                                            nullptr, nullptr};
    g_type_add_interface_static(type, NAUTILUS_TYPE_FILE_INFO, &fileInfo);
    return type;
}

// The module object the file manager hands to the library: its types live as long as it does.
struct ProbeModule {
    GTypeModule parent;
};
struct ProbeModuleClass {
    GTypeModuleClass parent;
};

GType probe_module_get_type() {
    static GType type = 0;
    if (type) return type;
    static const GTypeInfo info = {
        sizeof(ProbeModuleClass),
        nullptr,
        nullptr,
        [](gpointer klass, gpointer) {
            G_TYPE_MODULE_CLASS(klass)->load = [](GTypeModule*) -> gboolean { return TRUE; };
            G_TYPE_MODULE_CLASS(klass)->unload = [](GTypeModule*) {};
        },
        nullptr,
        nullptr,
        sizeof(ProbeModule),
        0,
        nullptr,
        nullptr};
    type = g_type_register_static(G_TYPE_TYPE_MODULE, "ProbeModule", &info, GTypeFlags(0));
    return type;
}

std::string Property(GObject* object, const char* name) {
    gchar* value = nullptr;
    g_object_get(object, name, &value, nullptr);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

bool ChildrenLeft() {
    return waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nautilus-probe LIBRARY [--activate] URI...\n");
        return 2;
    }
    int first = 2;
    const bool activate = argc > 2 && std::strcmp(argv[2], "--activate") == 0;
    if (activate) ++first;

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load: %s\n", dlerror());
        return 2;
    }
    using Initialize = void (*)(GTypeModule*);
    using ListTypes = void (*)(const GType**, int*);
    using Shutdown = void (*)();
    auto initialize = reinterpret_cast<Initialize>(dlsym(library, "nautilus_module_initialize"));
    auto listTypes = reinterpret_cast<ListTypes>(dlsym(library, "nautilus_module_list_types"));
    auto shutdown = reinterpret_cast<Shutdown>(dlsym(library, "nautilus_module_shutdown"));
    if (!initialize || !listTypes || !shutdown) {
        std::fprintf(stderr, "entry points missing\n");
        return 2;
    }

    GTypeModule* module = G_TYPE_MODULE(g_object_new(probe_module_get_type(), nullptr));
    g_type_module_use(module);
    initialize(module);
    const GType* types = nullptr;
    int count = -1;
    listTypes(&types, &count);
    std::printf("types %d\n", count);

    GList* files = nullptr;
    for (int i = first; i < argc; ++i) {
        auto* info = static_cast<ProbeFileInfo*>(g_object_new(probe_file_info_get_type(), nullptr));
        info->uri = g_strdup(argv[i]);
        files = g_list_append(files, info);
    }
    int status = 0;
    for (int t = 0; t < count; ++t) {
        GObject* provider = static_cast<GObject*>(g_object_new(types[t], nullptr));
        if (!NAUTILUS_IS_MENU_PROVIDER(provider)) {
            std::printf("not a menu provider\n");
            status = 1;
            continue;
        }
        GList* items =
            nautilus_menu_provider_get_file_items(NAUTILUS_MENU_PROVIDER(provider), files);
        std::printf("items %u\n", g_list_length(items));
        for (GList* l = items; l; l = l->next) {
            GObject* item = G_OBJECT(l->data);
            std::printf("item\t%s\t%s\t%s\n", Property(item, "name").c_str(),
                        Property(item, "label").c_str(), Property(item, "tip").c_str());
        }
        if (activate && items) {
            nautilus_menu_item_activate(NAUTILUS_MENU_ITEM(items->data));
            const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
            while (ChildrenLeft() && g_get_monotonic_time() < end)
                g_main_context_iteration(nullptr, FALSE), g_usleep(10000);
            std::printf(ChildrenLeft() ? "not reaped\n" : "reaped\n");
            struct sigaction child {};
            sigaction(SIGCHLD, nullptr, &child);
            if (child.sa_handler == SIG_IGN) std::printf("SIGCHLD ignored\n");
        }
        g_list_free_full(items, g_object_unref);
        g_object_unref(provider);
    }
    g_list_free_full(files, g_object_unref);
    shutdown();
    std::fflush(stdout);
    return status;
}
