#include "web_view_gtk/gtk_host.hpp"

#include <cstdio>

#include "page_script.hpp"
#include "web_view_gtk/page_protocol.hpp"

namespace web_view_gtk {

// The signal handlers, with the host as their data.
struct GtkHost::Callbacks {
    static void script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) return;
        char* text = jsc_value_to_string(value);
        static_cast<GtkHost*>(data)->deliver(text);
        g_free(text);
    }

    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data) {
        auto* host = static_cast<GtkHost*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitURIRequest* request = webkit_navigation_action_get_request(
                webkit_navigation_policy_decision_get_navigation_action(navigation));
            const char* uri = webkit_uri_request_get_uri(request);
            // Only the page's own load; a folder dropped beside the drop zone, a link or a script
            // must never replace the interface.
            if (host->own_load_pending_ && uri != nullptr && g_strcmp0(uri, "about:blank") == 0) {
                host->own_load_pending_ = false;
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            ++host->refused_navigations_;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            ++host->refused_navigations_;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        auto* host = static_cast<GtkHost*>(data);
        host->own_load_pending_ = false;
        host->loaded_ = true;
        host->send();
    }

    static gboolean context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        return TRUE;  // the program shows no context menu anywhere
    }

    static void drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                   gpointer host) {
        // Runs before WebKit's own handler, which must still run: the page needs its drag events.
        static_cast<GtkHost*>(host)->take_drag_data(data);
    }

    // Runs after WebKit's own handler. WebKit (GTK 3) asks for the drag's data on the drag's first
    // motion over the view and, once the data is in, starts the page's drag at the position this
    // signal carries. But GTK gives a data request made during a motion the coordinates of a drop
    // that has not happened (0, 0): the page's first drag event lands on the window's top left
    // corner, not on the element under the pointer. Only the next motion puts it right, so a drop
    // released after one motion was never the drop zone's (the RealDrag tests of the window).
    // Sending the last motion again at once, with its real position, puts it right.
    static void drag_data_arrived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData*, guint,
                                  guint, gpointer data) {
        auto* host = static_cast<GtkHost*>(data);
        // A drag that has left or dropped meanwhile is over: a motion would start it again.
        if (context != host->drag_context_ || !host->drag_over_) return;
        gboolean handled = FALSE;
        g_signal_emit_by_name(widget, "drag-motion", context, host->drag_x_, host->drag_y_, host->drag_time_, &handled);
    }

    static void drag_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
        auto* host = static_cast<GtkHost*>(data);
        if (context == host->drag_context_) host->drag_over_ = false;
    }

    static gboolean drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer data) {
        auto* host = static_cast<GtkHost*>(data);
        if (context == host->drag_context_) host->drag_over_ = false;
        return FALSE;  // WebKit takes the drop itself
    }

    static void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        // The page is gone with its process; the state is not. Load the page again and render
        // everything into it.
        std::fprintf(stderr, "web view: the page's process ended (%s); loading the page again\n",
                     reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash or termination");
        static_cast<GtkHost*>(data)->reload();
    }

    static gboolean drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
        // Paths kept from an earlier drag never go with this one's drop.
        auto* host = static_cast<GtkHost*>(data);
        if (context != host->drag_context_) {
            host->drag_context_ = context;
            host->pending_drop_.clear();
        }
        host->drag_over_ = true;
        host->drag_x_ = x;
        host->drag_y_ = y;
        host->drag_time_ = time;
        return FALSE;  // WebKit handles the motion itself
    }

    // One batch sent to the page; an answer from before a reload belongs to a page that is gone.
    struct Batch {
        GtkHost* host;
        std::uint64_t page;
    };

    static void applied(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Batch> batch(static_cast<Batch*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error != nullptr) {
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (!cancelled && batch->host->page_ == batch->page) {
                std::fprintf(stderr, "web view: applying a render failed: %s\n", error->message);
            }
            g_error_free(error);
            if (cancelled) return;  // the host is gone
        }
        GtkHost* host = batch->host;
        if (host->page_ != batch->page) {
            if (value != nullptr) g_object_unref(value);
            return;
        }
        if (value != nullptr) {
            // The page counts the operations it could not apply; there should never be any.
            if (jsc_value_is_number(value)) {
                const auto faults = static_cast<std::size_t>(jsc_value_to_double(value));
                if (faults > host->page_faults_) {
                    std::fprintf(stderr, "web view: the page could not apply %zu operations\n", faults - host->page_faults_);
                    host->page_faults_ = faults;
                }
            }
            g_object_unref(value);
        }
        host->in_flight_ = false;
        host->send();
    }
};

GtkHost::GtkHost(web_view::Root::Component component, GtkHostOptions options) {
    content_ = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(page_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                               nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    g_signal_connect(content_, "script-message-received::ui", G_CALLBACK(Callbacks::script_message), this);
    webkit_user_content_manager_register_script_message_handler(content_, "ui");

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, options.developer_tools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.developer_tools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_web_context_set_automation_allowed(webkit_web_view_get_context(view_), FALSE);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(Callbacks::decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(Callbacks::load_changed), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(Callbacks::context_menu), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Callbacks::web_process_terminated), this);
    g_signal_connect(view_, "drag-motion", G_CALLBACK(Callbacks::drag_motion), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(Callbacks::drag_data_received), this);
    g_signal_connect_after(view_, "drag-data-received", G_CALLBACK(Callbacks::drag_data_arrived), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(Callbacks::drag_leave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(Callbacks::drag_drop), this);

    cancellable_ = g_cancellable_new();
    root_ = std::make_unique<web_view::Root>(std::move(component), *this, [this] {
        if (render_source_ != 0) return;
        render_source_ = g_idle_add(
            [](gpointer data) -> gboolean {
                auto* host = static_cast<GtkHost*>(data);
                host->render_source_ = 0;
                host->root_->render();
                return G_SOURCE_REMOVE;
            },
            this);
    });

    load_page();
    root_->request_render();
}

void GtkHost::load_page() {
    own_load_pending_ = true;
    const std::string html = page_html();
    webkit_web_view_load_html(view_, html.c_str(), nullptr);
}

void GtkHost::reload() {
    ++page_;
    loaded_ = false;
    in_flight_ = false;  // its answer, if any, belongs to the old page and is ignored
    queued_.clear();
    pending_drop_.clear();
    page_faults_ = 0;
    load_page();
    root_->forget_document();
}

GtkHost::~GtkHost() {
    if (render_source_ != 0) g_source_remove(render_source_);
    g_cancellable_cancel(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, "ui");
    g_object_unref(cancellable_);
    g_object_unref(view_);
    g_object_unref(content_);
}

void GtkHost::apply(std::span<const web_view::Operation> operations) {
    queued_.insert(queued_.end(), operations.begin(), operations.end());
    send();
}

bool GtkHost::settled() const { return loaded_ && !in_flight_ && queued_.empty() && render_source_ == 0; }

// One batch in flight at a time: batches queued meanwhile go together in the next call, in order.
void GtkHost::send() {
    if (!loaded_ || in_flight_ || queued_.empty()) return;
    const std::string ops = encode_operations(queued_);
    queued_.clear();
    in_flight_ = true;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "ops", g_variant_new_string(ops.c_str()));
    webkit_web_view_call_async_javascript_function(view_, "return window.ovikView.apply(ops);", -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr, cancellable_,
                                                   Callbacks::applied, new Callbacks::Batch{this, page_});
}

void GtkHost::deliver(std::string_view message) {
    auto decoded = decode_event_message(message);
    if (!decoded) return;
    if (decoded->event.type == web_view::EventType::Drop) {
        decoded->event.paths = std::move(pending_drop_);
        pending_drop_.clear();
    }
    root_->deliver(decoded->target, std::move(decoded->event));
}

void GtkHost::take_drag_data(GtkSelectionData* data) {
    pending_drop_.clear();
    char** uris = data != nullptr ? gtk_selection_data_get_uris(data) : nullptr;
    if (uris == nullptr) return;  // not a list of files: nothing to drop
    pending_drop_ = paths_from_uris(uris);
    g_strfreev(uris);
}

void GtkHost::call_page(std::string body, std::string arg,
                        std::function<void(std::expected<std::string, std::string>)> done) {
    using Done = std::function<void(std::expected<std::string, std::string>)>;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "arg", g_variant_new_string(arg.c_str()));
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (error != nullptr) {
                std::string message = error->message;
                g_error_free(error);
                (*done)(std::unexpected(message));
                return;
            }
            char* text = jsc_value_to_string(value);
            std::string out = text != nullptr ? text : "";
            g_free(text);
            g_object_unref(value);
            (*done)(out);
        },
        new Done(std::move(done)));
}

std::vector<std::filesystem::path> paths_from_uris(char** uris) {
    std::vector<std::filesystem::path> paths;
    for (char** at = uris; at != nullptr && *at != nullptr; ++at) {
        char* file = g_filename_from_uri(*at, nullptr, nullptr);
        if (file == nullptr) continue;  // not a local file
        paths.emplace_back(file);
        g_free(file);
    }
    return paths;
}

}  // namespace web_view_gtk
