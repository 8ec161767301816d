-- What the tests' session manager does: it links each stream to the
-- default sink (the one sink, "hovra", unless the PulseAudio service names
-- another) and follows a change of it. It watches no device, so the
-- machine's sound cards, cameras and Bluetooth stay the desktop's, and
-- keeps no choice for a later start.

local policy = {
  ["move"] = true,
  ["follow"] = true,
  ["filter.forward-format"] = false,
  ["audio.no-dsp"] = false,
  ["duck.level"] = 0.3,
}

components = {
  { "libwireplumber-module-metadata", type = "module" },
  { "libwireplumber-module-default-nodes", type = "module",
    args = { ["use-persistent-storage"] = false } },
  { "libwireplumber-module-default-nodes-api", type = "module" },
  { "libwireplumber-module-si-node", type = "module" },
  { "libwireplumber-module-si-audio-adapter", type = "module" },
  { "libwireplumber-module-si-standard-link", type = "module" },
  { "libwireplumber-module-si-audio-endpoint", type = "module" },
  { "create-item.lua", type = "script/lua", args = policy },
  { "policy-node.lua", type = "script/lua", args = policy },
}
