# Starts the client to its first frame in the window path (SDL's dummy video
# and audio drivers) and fails when start-up mapped a shared library the
# login screen does not need: those are loaded when their feature is first
# used. Run by ctest:
#   cmake -DCLIENT=path/okey101 -DWORK=dir -DASSETS=dir "-DNOT_AT_START=a;b" -P startup_libraries_test.cmake
file(MAKE_DIRECTORY ${WORK})
# A configuration that points nowhere: start-up makes no request.
file(WRITE ${WORK}/client.json [=[
{"BASE_DOMAIN": "http://127.0.0.1:9", "SECRET_KEY": "00000000-0000-4000-8000-000000000000",
 "APP_ID_IOS": "0", "APP_ID_ANDROID": "test", "PRIVACY_POLICY": "http://127.0.0.1:9/privacy"}
]=])
file(REMOVE ${WORK}/settings.json)
set(ENV{OKEY_SETTINGS_FILE} ${WORK}/settings.json)
set(ENV{OKEY_ASSETS} ${ASSETS})
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LD_DEBUG} libs)
execute_process(COMMAND ${CLIENT} --config ${WORK}/client.json --frames 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the client did not reach its first frame (exit ${rc}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "scene: _SCENE_LOGIN")
  message(FATAL_ERROR "the client did not enter the login scene:\n${out}")
endif()
# The loader says "calling init: <path>" once for every library it starts.
string(REGEX MATCHALL "calling init: [^\n]*" inits "${err}")
list(LENGTH inits count)
if(count EQUAL 0)
  message(FATAL_ERROR "the loader listed no library (LD_DEBUG not honoured?)")
endif()
set(found "")
foreach(line IN LISTS inits)
  foreach(name IN LISTS NOT_AT_START)
    if(line MATCHES "/${name}[^/]*$")
      list(APPEND found "${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "start-up loaded libraries it does not need before the first frame:\n  ${shown}")
endif()
message(STATUS "${count} libraries at start, none of: ${NOT_AT_START}")
