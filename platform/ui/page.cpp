/*
 * Implements the page model. Controls live in a vector keyed by id and seeded from the template,
 * and bindings pair control ids with typed field pointers held as void*. UpdateData walks the
 * bindings in the order they were made, in one direction. Each user action checks closed() first;
 * Click and Press also check that the control is enabled, then adjust fields and call the
 * subclass's On... handler. Messages and focus moves accumulate until the view takes them.
 */
#include "platform/ui/page.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/text/text.h"

namespace quarnix::platform::ui {

bool ParseUnsigned(std::string_view text, std::uint32_t* value) {
  const std::string_view digits = TrimView(text);
  if (digits.empty()) return false;
  std::uint32_t parsed = 0;
  // from_chars into uint32_t accepts no sign, reports values above 4294967295 as out of range, and
  // the end check rejects trailing characters. So " 42 " gives 42, while "42x" and "-1" fail with
  // *value untouched.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  *value = parsed;
  return true;
}

Page::Page(DialogTemplate layout) : layout_(std::move(layout)) {
  for (const ControlSpec& item : layout_.controls) {
    // Template items without an id are not tracked, and for a repeated id only the first item's
    // text and flags are kept.
    if (item.id == kNoId || Find(item.id) != nullptr) continue;
    ControlState state;
    state.text = item.text;
    state.enabled = item.enabled;
    state.visible = item.visible;
    controls_.push_back({item.id, std::move(state)});
  }
}

Page::~Page() = default;

Page::Entry* Page::Find(int id) {
  for (Entry& entry : controls_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

const Page::Entry* Page::Find(int id) const {
  return const_cast<Page*>(this)->Find(id);
}

ControlState& Page::control(int id) {
  if (Entry* entry = Find(id)) return entry->state;
  // Adding an entry may reallocate controls_, so a reference from an earlier control() call must
  // not be held across a call that could create a new id.
  controls_.push_back({id, ControlState{}});
  return controls_.back().state;
}

const ControlState& Page::control(int id) const {
  // Unknown ids read as a default control without one being created.
  static const ControlState kNone;
  const Entry* entry = Find(id);
  return entry != nullptr ? entry->state : kNone;
}

bool Page::has_control(int id) const { return Find(id) != nullptr; }

void Page::BindText(int id, std::string* field) {
  bindings_.push_back({FieldKind::kText, {id}, field});
}

void Page::BindUnsigned(int id, std::uint32_t* field) {
  bindings_.push_back({FieldKind::kUnsigned, {id}, field});
}

void Page::BindCheck(int id, int* field) {
  bindings_.push_back({FieldKind::kCheck, {id}, field});
}

void Page::BindRadioGroup(std::vector<int> ids, int* field) {
  bindings_.push_back({FieldKind::kRadio, std::move(ids), field});
}

void Page::BindChoice(int id, int* field) {
  bindings_.push_back({FieldKind::kChoice, {id}, field});
}

const Page::Binding* Page::BindingOf(int id) const {
  for (const Binding& binding : bindings_) {
    if (std::find(binding.ids.begin(), binding.ids.end(), id) != binding.ids.end()) {
      return &binding;
    }
  }
  return nullptr;
}

bool Page::UpdateData(bool save) {
  for (const Binding& binding : bindings_) {
    switch (binding.kind) {
      case FieldKind::kText: {
        auto* field = static_cast<std::string*>(binding.field);
        if (save) {
          *field = control(binding.ids[0]).text;
        } else {
          control(binding.ids[0]).text = *field;
        }
        break;
      }
      case FieldKind::kUnsigned: {
        auto* field = static_cast<std::uint32_t*>(binding.field);
        if (!save) {
          control(binding.ids[0]).text = std::to_string(*field);
        } else if (!ParseUnsigned(control(binding.ids[0]).text, field)) {
          // The read stops here; fields after this one keep their values.
          Post({layout_.caption, kPositiveIntegerMessage, MessageIcon::kExclamation, false});
          SetFocus(binding.ids[0]);
          return false;
        }
        break;
      }
      case FieldKind::kCheck: {
        auto* field = static_cast<int*>(binding.field);
        if (save) {
          *field = control(binding.ids[0]).checked ? 1 : 0;
        } else {
          control(binding.ids[0]).checked = *field != 0;
        }
        break;
      }
      case FieldKind::kRadio: {
        auto* field = static_cast<int*>(binding.field);
        if (save) {
          // No button selected reads as -1, as a radio group with none checked does.
          *field = -1;
          for (size_t i = 0; i < binding.ids.size(); ++i) {
            if (control(binding.ids[i]).checked) {
              *field = static_cast<int>(i);
              break;
            }
          }
        } else {
          for (size_t i = 0; i < binding.ids.size(); ++i) {
            // A field outside the group's index range leaves every button unchecked.
            control(binding.ids[i]).checked = static_cast<int>(i) == *field;
          }
        }
        break;
      }
      case FieldKind::kChoice: {
        auto* field = static_cast<int*>(binding.field);
        ControlState& state = control(binding.ids[0]);
        if (save) {
          // When the text is among the items, the field takes its index and the control is left
          // alone. Otherwise saving falls through to the write below, which puts the field's item
          // back, or an empty text when the field is not a valid index.
          const auto at = std::find(state.items.begin(), state.items.end(), state.text);
          if (at != state.items.end()) {
            *field = static_cast<int>(at - state.items.begin());
            break;
          }
        }
        const bool listed = *field >= 0 && *field < static_cast<int>(state.items.size());
        state.text = listed ? state.items[static_cast<size_t>(*field)] : std::string();
        break;
      }
    }
  }
  return true;
}

void Page::Post(Message message) { messages_.push_back(std::move(message)); }

// Leaves messages_ empty, so each message is handed out once.
std::vector<Message> Page::TakeMessages() { return std::exchange(messages_, {}); }

void Page::Open() {
  // OnOpen runs first so it can fill fields and combo items before they are written to the
  // controls.
  OnOpen();
  UpdateData(false);
}

void Page::Click(int id) {
  // control(id) creates an unknown id as an enabled control, so a click on it still reaches
  // OnClick.
  if (closed() || !control(id).enabled) return;
  if (const Binding* binding = BindingOf(id)) {
    // The field changes and every field is written back before OnClick runs, so the handler sees
    // the new tick or selection in both field and controls.
    if (binding->kind == FieldKind::kCheck) {
      int* field = static_cast<int*>(binding->field);
      *field = *field != 0 ? 0 : 1;
      UpdateData(false);
    } else if (binding->kind == FieldKind::kRadio) {
      const auto at = std::find(binding->ids.begin(), binding->ids.end(), id);
      *static_cast<int*>(binding->field) = static_cast<int>(at - binding->ids.begin());
      UpdateData(false);
    }
  }
  OnClick(id);
}

void Page::Press(int id) {
  if (closed() || !control(id).enabled) return;
  OnPress(id);
}

void Page::ChangeText(int id, std::string_view text) {
  if (closed()) return;
  control(id).text = std::string(text);
  // Handlers work on what is on the screen; a field that cannot be read stops them.
  if (UpdateData(true)) OnTextChange(id);
}

void Page::FocusChanged(int id, bool has_focus) {
  // A focus change the view reports does not count in focus_moves_; only SetFocus increments it.
  if (has_focus) focus_ = id;
  OnFocusChange(id, has_focus);
}

void Page::CloseBox() {
  if (!closed()) OnCloseBox();
}

void Page::Escape() {
  if (!closed()) OnEscape();
}

}  // namespace quarnix::platform::ui
