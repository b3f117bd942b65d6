# A sanitizer configuration of the same build: -DDORVO_SANITIZE=address,undefined or =thread.
if(DORVO_SANITIZE)
    add_compile_options(-fsanitize=${DORVO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${DORVO_SANITIZE})
endif()
