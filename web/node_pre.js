// This loader reads its .wasm with fetch() when there is one; under node it must read the file instead.
if (typeof process == "object" && typeof globalThis.fetch == "function") delete globalThis.fetch;
