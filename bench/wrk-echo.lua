-- One small remote call, as the client sends it: EchoString of an open method.
wrk.method = "POST"
wrk.path = "/datasnap/rest/TServerMethods1/EchoString"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"_parameters":["Merhaba"]}'
