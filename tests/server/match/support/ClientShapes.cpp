/*
 * Checks a message payload against the shape expected for its event and describes the first
 * mismatch in words. ShapeProblem picks the branch by event name and hands nested objects to the
 * helpers, which follow the same convention: an empty string means no problem. Within a branch the
 * keys are compared before any value is read, because indexing a const JSON object with an absent
 * key is undefined behaviour. No state is kept between calls apart from a constant table of simple
 * events.
 */
#include "support/ClientShapes.hpp"

#include <utility>
#include <vector>

namespace matchtest {
namespace {

using Json = nlohmann::ordered_json;

// The keys come out in insertion order, which ordered_json preserves; the order check in ExactKeys
// depends on that.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

std::string Join(const std::vector<std::string>& keys) {
  std::string text;
  for (const auto& key : keys) text += (text.empty() ? "" : ",") + key;
  return text;
}

// Compares the two lists as sequences, so an absent, extra or misplaced key fails. With
// "tos,timer" wanted, an object holding timer first yields "TST has keys [timer,tos], wants
// [tos,timer]".
std::string ExactKeys(const Json& object, const std::vector<std::string>& want, const std::string& what) {
  // Must precede Keys, since asking an iterator for its key throws when the value is an array.
  if (!object.is_object()) return what + " is not an object";
  const auto have = Keys(object);
  if (have != want) return what + " has keys [" + Join(have) + "], wants [" + Join(want) + "]";
  return {};
}

// The size is tested before the elements are indexed. A value such as 3.0 is stored as a float and
// does not pass as an integer.
bool IntPair(const Json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_number_integer() && value[1].is_number_integer();
}

// Used for both players in "PD" and "MS"; what carries the path, such as "PD.userInfo", so that a
// message names the exact field.
std::string PlayerInfo(const Json& info, const std::string& what) {
  if (auto problem = ExactKeys(info, {"_id", "un", "pp", "socketid", "is_robot", "coins", "btc", "mv", "soscnt", "tut"}, what);
      !problem.empty()) {
    return problem;
  }
  for (const char* text : {"_id", "un", "pp", "socketid", "mv"}) {
    if (!info[text].is_string()) return what + "." + text + " is not text";
  }
  if (!info["is_robot"].is_boolean()) return what + ".is_robot is not a boolean";
  for (const char* number : {"coins", "btc", "soscnt", "tut"}) {
    const Json& v = info[number];
    // Reads the value as 64 bits so that a coin count of 3000000000 is seen whole and rejected
    // instead of wrapping. The integer test comes first, so a text value is reported rather than
    // making get throw.
    if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX) {
      return what + "." + number + " is not a 32-bit integer";
    }
  }
  return {};
}

// One side of an "RST": a shorter record than PlayerInfo, and its soscnt has no range check.
std::string ResultEntry(const Json& entry, const std::string& what) {
  if (auto problem = ExactKeys(entry, {"_id", "un", "pp", "soscnt"}, what); !problem.empty()) return problem;
  for (const char* text : {"_id", "un", "pp"}) {
    if (!entry[text].is_string()) return what + "." + text + " is not text";
  }
  if (!entry["soscnt"].is_number_integer()) return what + ".soscnt is not a number";
  return {};
}

}  // namespace

std::string ShapeProblem(const std::string& event, const Json& data) {
  // These events carry no fields, but the payload must still be an empty object; null is reported
  // as a problem.
  if (event == "WRR" || event == "GSTO" || event == "OUC") return ExactKeys(data, {}, event);
  if (event == "PD") {
    if (auto problem = ExactKeys(data, {"userInfo", "compInfo", "tos", "boardsize"}, "PD"); !problem.empty()) {
      return problem;
    }
    if (auto problem = PlayerInfo(data["userInfo"], "PD.userInfo"); !problem.empty()) return problem;
    if (auto problem = PlayerInfo(data["compInfo"], "PD.compInfo"); !problem.empty()) return problem;
    if (!data["tos"].is_string()) return "PD.tos is not text";
    if (!data["boardsize"].is_number_integer()) return "PD.boardsize is not an integer";
    return {};
  }
  if (event == "GST") {
    if (auto problem = ExactKeys(data, {"timer"}, "GST"); !problem.empty()) return problem;
    return data["timer"].is_number_integer() ? "" : "GST.timer is not a decimal integer";
  }
  if (event == "TST") {
    if (auto problem = ExactKeys(data, {"tos", "timer"}, "TST"); !problem.empty()) return problem;
    if (!data["tos"].is_string()) return "TST.tos is not text";
    // A fractional value is accepted here, whereas "GST" demands an integer.
    return data["timer"].is_number() ? "" : "TST.timer is not a number";
  }
  if (event == "TSTO") {
    if (auto problem = ExactKeys(data, {"tos"}, "TSTO"); !problem.empty()) return problem;
    return data["tos"].is_string() ? "" : "TSTO.tos is not text";
  }
  if (event == "MOUR") {
    if (auto problem =
            ExactKeys(data, {"cellIndex", "cellType", "issosoccure", "SOSDict", "soscnt", "tos"}, "MOUR");
        !problem.empty()) {
      return problem;
    }
    if (!IntPair(data["cellIndex"])) return "MOUR.cellIndex is not [x,y]";
    // A value that is not text compares unequal to both letters, so it is rejected without a
    // separate type test.
    if (data["cellType"] != "S" && data["cellType"] != "O") return "MOUR.cellType is neither S nor O";
    if (!data["issosoccure"].is_boolean()) return "MOUR.issosoccure is not a boolean";
    if (!data["SOSDict"].is_array()) return "MOUR.SOSDict is not an array";
    for (const Json& line : data["SOSDict"]) {
      if (auto problem = ExactKeys(line, {"sosDir", "oCellcubeindex"}, "MOUR.SOSDict entry"); !problem.empty()) {
        return problem;
      }
      if (!IntPair(line["sosDir"]) || !IntPair(line["oCellcubeindex"])) return "MOUR.SOSDict entry holds no pairs";
    }
    // The flag must be true exactly when the list has entries. True with an empty list makes both
    // sides true, and false with one entry makes both false, so equality is the error. The boolean
    // test above has to run first, as get<bool> throws on other types.
    if (data["issosoccure"].get<bool>() == data["SOSDict"].empty()) return "MOUR.issosoccure disagrees with SOSDict";
    if (!data["soscnt"].is_number_integer()) return "MOUR.soscnt is not an integer";
    return data["tos"].is_string() ? "" : "MOUR.tos is not text";
  }
  if (event == "RST") {
    if (auto problem = ExactKeys(data, {"win", "lose", "wincoins", "type"}, "RST"); !problem.empty()) return problem;
    if (auto problem = ResultEntry(data["win"], "RST.win"); !problem.empty()) return problem;
    if (auto problem = ResultEntry(data["lose"], "RST.lose"); !problem.empty()) return problem;
    if (!data["wincoins"].is_number_integer()) return "RST.wincoins is not an integer";
    return data["type"].is_string() ? "" : "RST.type is not text";
  }
  // The newer events, as their README rows give them: the flat ones, key by key.
  struct Flat {
    const char* event;
    std::vector<std::pair<std::string, char>> keys;  // 't' text, 'i' integer, 'b' boolean
  };
  // Each row lists its keys in the order the payload must have them. A new event whose fields are
  // plain text, integers or booleans needs just a row here.
  static const Flat kFlat[] = {
      {"FTR", {{"code", 't'}, {"coins", 'i'}, {"seconds", 'i'}}},
      {"FJR", {{"code", 't'}, {"coins", 'i'}}},
      {"FX", {{"code", 't'}, {"why", 't'}}},
      {"RMR", {{"state", 't'}}},
      {"OA", {{"_id", 't'}, {"away", 'b'}, {"seconds", 'i'}}},
  };
  for (const Flat& flat : kFlat) {
    if (event != flat.event) continue;
    std::vector<std::string> names;
    // Drops the type letters, leaving the ordered names that ExactKeys expects.
    for (const auto& [name, kind] : flat.keys) names.push_back(name);
    if (auto problem = ExactKeys(data, names, event); !problem.empty()) return problem;
    for (const auto& [name, kind] : flat.keys) {
      const Json& v = data[name];
      // A letter other than 't' or 'i' is treated as boolean.
      const bool ok = kind == 't' ? v.is_string() : kind == 'i' ? v.is_number_integer() : v.is_boolean();
      if (!ok) return event + "." + name + " has the wrong type";
    }
    return {};
  }
  // Kept out of the table because it nests player records and lists, which the type letters cannot
  // describe.
  if (event == "MS") {
    if (auto problem = ExactKeys(data, {"userInfo", "compInfo", "tos", "boardsize", "coins", "phase", "timer", "left",
                                        "seats", "cells", "lines"},
                                 "MS");
        !problem.empty()) {
      return problem;
    }
    if (auto problem = PlayerInfo(data["userInfo"], "MS.userInfo"); !problem.empty()) return problem;
    if (auto problem = PlayerInfo(data["compInfo"], "MS.compInfo"); !problem.empty()) return problem;
    if (!data["seats"].is_array() || data["seats"].size() != 2) return "MS.seats is not two entries";
    for (const Json& seat : data["seats"]) {
      if (auto problem = ExactKeys(seat, {"_id", "seat", "soscnt", "away"}, "MS.seats entry"); !problem.empty()) {
        return problem;
      }
    }
    // An empty list passes, as on a board where nothing has been written yet.
    for (const Json& cell : data["cells"]) {
      if (auto problem = ExactKeys(cell, {"cellIndex", "cellType", "_id"}, "MS.cells entry"); !problem.empty()) {
        return problem;
      }
      if (!IntPair(cell["cellIndex"])) return "MS.cells entry holds no pair";
    }
    for (const Json& line : data["lines"]) {
      if (auto problem = ExactKeys(line, {"sosDir", "oCellcubeindex", "_id"}, "MS.lines entry"); !problem.empty()) {
        return problem;
      }
    }
    return data["left"].is_number() && data["timer"].is_number() ? "" : "MS.left or MS.timer is not a number";
  }
  // An event without a branch or row counts as a problem, so a test that sends a new one fails in
  // TearDown until its shape is added here.
  return "unexpected event " + event;
}

}  // namespace matchtest
