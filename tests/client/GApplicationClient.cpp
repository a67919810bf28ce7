// A GApplication on the session bus, with a "quit" action or without, for the tests of the polite quit.
// Usage: sorvel_gapplication_client APP_ID [nonunique] [noquit]
// Prints "ready" once on the bus, "quit" when its quit action runs; then ends.
#include <gio/gio.h>
#include <cstdio>
#include <cstring>

static void onQuit(GSimpleAction* action, GVariant* parameter, gpointer app)
{
    (void)action; (void)parameter;
    printf("quit\n");
    fflush(stdout);
    g_application_quit(G_APPLICATION(app));
}

static void onActivate(GApplication* app, gpointer data) { (void)app; (void)data; }

static void onStartup(GApplication* app, gpointer withQuit)
{
    if (GPOINTER_TO_INT(withQuit)) {
        GSimpleAction* quit = g_simple_action_new("quit", NULL);
        g_signal_connect(quit, "activate", G_CALLBACK(onQuit), app);
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(quit));
    }
    g_application_hold(app);
    printf("ready\n");
    fflush(stdout);
}

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    int flags = G_APPLICATION_DEFAULT_FLAGS;
    gboolean withQuit = TRUE;
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "nonunique")) flags |= G_APPLICATION_NON_UNIQUE;
        if (!strcmp(argv[i], "noquit")) withQuit = FALSE;
    }
    GApplication* app = g_application_new(argv[1], GApplicationFlags(flags));
    g_signal_connect(app, "startup", G_CALLBACK(onStartup), GINT_TO_POINTER(withQuit));
    g_signal_connect(app, "activate", G_CALLBACK(onActivate), NULL);
    char* args[] = {argv[0], NULL};
    int status = g_application_run(app, 1, args);
    g_object_unref(app);
    return status;
}
