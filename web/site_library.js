// The compiler's own helpers that SDL's audio calls by name: a function the game calls at start
// depends on them, so they are kept in the program.
mergeInto(LibraryManager.library, {
  commando_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  commando_keep_sdl_helpers: function () {},
});
