# TESSAREL_SANITIZE: every target is built and linked with AddressSanitizer
# and UndefinedBehaviorSanitizer. The first undefined-behaviour report ends
# the program like an address error does, so a test cannot pass over one.
# Use a build folder of its own (build-asan). TESSAREL_FUZZ turns it on too.
option(TESSAREL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TESSAREL_SANITIZE OR TESSAREL_FUZZ)
  add_compile_options(
    -fsanitize=address,undefined
    -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
